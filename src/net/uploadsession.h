// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ftpupload.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace vtm {

// Runs one upload on a worker thread and reports it as signals on the owner's thread, so
// that a window stays responsive while files are sent.
class UploadSession : public QObject {
    Q_OBJECT
public:
    explicit UploadSession(QObject *parent = nullptr);
    ~UploadSession() override;

    void start(const UploadJob &job);
    bool isRunning() const { return m_thread != nullptr; }
    // Takes effect after the current file.
    void requestCancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }

Q_SIGNALS:
    void planned(const QStringList &toSend, const QStringList &skipped);
    void fileStarted(int index, const QString &path, qint64 size);
    void fileProgress(qint64 done, qint64 size);
    void fileFinished(int index, const QString &path, bool ok);
    void notice(const QString &text);
    void finished(const vtm::UploadResult &result);

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel = false;
};

} // namespace vtm
