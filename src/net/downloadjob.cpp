// SPDX-License-Identifier: GPL-3.0-or-later
#include "downloadjob.h"

namespace vtm {

DownloadJob::DownloadJob(QObject *parent) : QObject(parent) {}

DownloadJob::~DownloadJob()
{
    // Cancelling and then waiting keeps the thread from touching m_download or m_result after they
    // are destroyed.
    cancel();
    if (m_thread)
        m_thread->wait();
}

void DownloadJob::start(const QString &url, const HttpDownload::Options &options)
{
    // A started job ignores later calls, even after it has finished.
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this, url, options] {
        // This runs on the new thread, and so does the progress callback.
        m_result = m_download.get(url, options, [this](qint64 received) { postProgress(received); });
    }));
    // With `this` as context, the lambda runs on the job's thread, and only after the worker has
    // written m_result.
    connect(m_thread.get(), &QThread::finished, this, [this] {
        // The last count may still be queued; the receiver sees it before the result.
        Q_EMIT progress(m_received.load());
        Q_EMIT finished(m_result);
    });
    m_thread->start();
}

void DownloadJob::cancel()
{
    m_download.cancel();
}

bool DownloadJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void DownloadJob::postProgress(qint64 received)
{
    m_received = received;
    // Only the first report since the last delivery posts an event. Later reports just update
    // m_received, which that event reads.
    if (m_progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the count is read, so a report arriving during the emit
            // posts a new event instead of being lost.
            m_progressPosted = false;
            Q_EMIT progress(m_received.load());
        },
        Qt::QueuedConnection);
}

} // namespace vtm
