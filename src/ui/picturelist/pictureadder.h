// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QThreadPool>

class QProgressDialog;
class QWidget;

namespace vtm {

// Adds many files to the picture list without holding up the window. The files are checked on a
// worker, one batch at a time, so the window's events run between the batches; a progress dialog
// with "Abbrechen" appears when the check takes a noticeable time. The files that pass reach the
// list together at the end. A cancelled add adds nothing: a part of thousands of dropped files is
// rarely what anyone wants, and taking such a part out again by hand takes many clicks.
class PictureAdder : public QObject {
    Q_OBJECT
public:
    explicit PictureAdder(QWidget *owner);
    ~PictureAdder() override;

    // Checks the full paths and delivers, in their order, those that are files of a readable type
    // (a folder stands for its pictures, by name), with the number of those that are not.
    void start(const QStringList &paths);
    // Ends a running add at once; nothing is delivered.
    void cancel();
    bool running() const { return m_running; }

    // The check while something is dragged over the list touches no file: it runs on every move
    // of the pointer, and a thousand files on a slow disk would stop the window.
    static bool looksAddable(const QString &path);

Q_SIGNALS:
    void progressed(int checked, int total);
    void finished(const QStringList &paths, int skipped);
    void cancelled();

private:
    void checkNextBatch();
    void batchChecked(quint64 run, const QStringList &passed, int count, int skipped);
    void showProgress();

    QWidget *m_owner;
    QThreadPool m_pool;
    QStringList m_paths;
    QStringList m_passed;
    qsizetype m_checked = 0;
    int m_skipped = 0; // files that are no pictures, folders without any
    quint64 m_run = 0; // results of an earlier, cancelled add are recognised and dropped
    bool m_running = false;
    QProgressDialog *m_progress = nullptr;
};

} // namespace vtm
