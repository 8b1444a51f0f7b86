// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "httpdownload.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace vtm {

// Runs one HttpDownload on a thread of its own and reports back on the thread that made the
// job, so a window stays responsive while it waits. Destroying the job cancels the transfer.
class DownloadJob : public QObject {
    Q_OBJECT
public:
    explicit DownloadJob(QObject *parent = nullptr);
    ~DownloadJob() override;

    // Starts the transfer; a job runs once.
    void start(const QString &url, const HttpDownload::Options &options);
    void cancel();
    bool isRunning() const;

Q_SIGNALS:
    // Bytes received so far. Reports are merged while the receiver is busy, so the receiver sees
    // the newest count, not every piece.
    void progress(qint64 received);
    void finished(const vtm::HttpDownload::Result &result);

private:
    void postProgress(qint64 received);

    HttpDownload m_download;
    HttpDownload::Result m_result;
    std::unique_ptr<QThread> m_thread;
    std::atomic<qint64> m_received{0};
    std::atomic<bool> m_progressPosted{false};
};

} // namespace vtm
