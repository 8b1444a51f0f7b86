// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QIcon>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

namespace vtm {

// The small previews of the picture list's rows. They are made on a worker thread and kept in a
// cache of the recently shown ones, so that scrolling through thousands of pictures decodes each
// picture once and the window never waits for a decode.
class IconLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconSize = 48;

    explicit IconLoader(QObject *parent = nullptr);
    ~IconLoader() override;

    // The picture's icon when it is made; otherwise a null icon, and it is made (once).
    QIcon icon(const QString &path);
    // The picture's icon when it is made; a null icon otherwise, and nothing is asked for.
    QIcon cached(const QString &path) const;
    // Forgets the icons asked for but not begun: the rows they were for have scrolled away.
    void dropWaiting();
    // How many pictures were decoded so far.
    int picturesDecoded() const { return m_decoded; }

Q_SIGNALS:
    void iconReady(const QString &path);

private:
    QThreadPool m_pool;
    QCache<QString, QPixmap> m_cache; // a null pixmap: the file cannot be read
    QSet<QString> m_waiting;          // asked for and not delivered yet
    QMutex m_runningLock;
    QSet<QString> m_running; // begun on the worker: these deliver even when dropped
    int m_decoded = 0;
};

} // namespace vtm
