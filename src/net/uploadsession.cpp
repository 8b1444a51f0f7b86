// SPDX-License-Identifier: GPL-3.0-or-later
#include "uploadsession.h"

#include <QMetaObject>
#include <QPointer>

namespace vtm {

namespace {

// Forwards the worker's reports to the session's thread.
class RelayObserver : public UploadObserver {
public:
    explicit RelayObserver(UploadSession *session) : m_session(session) {}
    void planned(const QStringList &toSend, const QStringList &skipped) override
    {
        // The session is the context object, so the lambda runs queued on the session's thread,
        // not on the worker that calls the observer; arguments are captured by value for the
        // crossing.
        QMetaObject::invokeMethod(m_session,
                                  [s = m_session, toSend, skipped] { Q_EMIT s->planned(toSend, skipped); });
    }
    void fileStarted(int index, const QString &path, qint64 size) override
    {
        QMetaObject::invokeMethod(
            m_session, [s = m_session, index, path, size] { Q_EMIT s->fileStarted(index, path, size); });
    }
    void fileProgress(qint64 done, qint64 size) override
    {
        QMetaObject::invokeMethod(m_session,
                                  [s = m_session, done, size] { Q_EMIT s->fileProgress(done, size); });
    }
    void fileFinished(int index, const QString &path, bool ok) override
    {
        QMetaObject::invokeMethod(
            m_session, [s = m_session, index, path, ok] { Q_EMIT s->fileFinished(index, path, ok); });
    }
    // Read straight from the worker, since m_cancel is atomic and needs no hop to the session's
    // thread.
    bool cancelRequested() override { return m_session->cancelRequested(); }
    void notice(const QString &text) override
    {
        QMetaObject::invokeMethod(m_session, [s = m_session, text] { Q_EMIT s->notice(text); });
    }

private:
    UploadSession *m_session;
};

} // namespace

UploadSession::UploadSession(QObject *parent) : QObject(parent) {}

UploadSession::~UploadSession()
{
    if (m_thread) {
        // The worker ends after its current file; its queued reports die with this object.
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void UploadSession::start(const UploadJob &job)
{
    // Only one upload runs at a time; start while one is running does nothing.
    if (m_thread)
        return;
    m_cancel = false;
    // The job is copied into the lambda, so the caller's job may go away once start returns.
    m_thread = QThread::create([this, job] {
        RelayObserver observer(this);
        const UploadResult result = uploadFiles(job, observer);
        // This runs on the session's thread after uploadFiles has returned. wait() lets the worker
        // leave the lambda before the thread is deleted, and m_thread is cleared before finished
        // is emitted, so a slot may start another upload.
        QMetaObject::invokeMethod(this, [this, result] {
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            Q_EMIT finished(result);
        });
    });
    m_thread->start();
}

} // namespace vtm
