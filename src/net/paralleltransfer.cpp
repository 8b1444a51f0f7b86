// SPDX-License-Identifier: GPL-3.0-or-later
#include "paralleltransfer.h"

#include "uploadorder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vtm {

namespace {

using Clock = std::chrono::steady_clock;

enum class Step {
    Send,   // the file's bytes, under the temporary name unless it goes up under its own
    Probe,  // how much of our copy the server holds after a broken-off transfer
    Rename, // the whole copy is there; only the rename is missing
};

struct Task {
    enum class State { Waiting, Running, Arrived, Failed };
    State state = State::Waiting;
    Step next = Step::Send;
    int attempts = 0;
    bool direct = false;       // sent under its own name
    bool tempWritten = false;  // our bytes went to the temporary name in this run
    bool finalWritten = false; // our bytes went to the file's own name in this run
    bool tempLeft = false;     // a temporary copy may still lie there (the rename was refused)
    bool replace = false;      // sftp: a file of the final name may lie there (the rename must remove it)
    qint64 size = -1;          // -1: the local file cannot be read
    qint64 resumeAt = 0;
    std::atomic<qint64> progress = 0; // written by the connection's thread while it sends
    Clock::time_point notBefore{};
};

struct Slot {
    std::unique_ptr<curl::Easy> easy;
    curl::StringList commands;
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 read = 0;   // bytes read from the file in this transfer
    qint64 offset = 0; // where the transfer began in the file
    std::atomic<qint64> *progress = nullptr;
    const std::atomic_bool *stop = nullptr;
    int task = -1;
    Step step = Step::Send;
    QByteArray url;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *slot = static_cast<Slot *>(userdata);
    const qint64 n = slot->file.read(buffer, qint64(size * count));
    if (n < 0)
        return CURL_READFUNC_ABORT;
    // Of the bytes as they are sent, so that the record names what arrived.
    slot->hash.addData(QByteArrayView(buffer, n));
    slot->read += n;
    return size_t(n);
}

// Asked when a transfer resumes: the bytes before `offset` lie on the server already, and are
// only hashed here, so that the record still names the whole file.
int seekTo(void *userdata, curl_off_t offset, int origin)
{
    auto *slot = static_cast<Slot *>(userdata);
    if (origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    slot->hash.reset();
    slot->read = 0;
    if (!slot->file.seek(0))
        return CURL_SEEKFUNC_FAIL;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 left = offset; left > 0;) {
        const qint64 n = slot->file.read(buffer.data(), std::min<qint64>(left, buffer.size()));
        if (n <= 0)
            return CURL_SEEKFUNC_FAIL;
        slot->hash.addData(QByteArrayView(buffer.constData(), n));
        left -= n;
    }
    slot->offset = offset;
    return CURL_SEEKFUNC_OK;
}

int onProgress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *slot = static_cast<Slot *>(userdata);
    if (slot->progress)
        *slot->progress = slot->offset + qint64(ulnow);
    return *slot->stop ? 1 : 0; // a cancel ends the transfer at once
}

QByteArray encodedPath(const QString &path)
{
    QByteArray out;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out += '/' + QUrl::toPercentEncoding(segment);
    return out;
}

QString withTemporaryName(const QString &remote)
{
    const qsizetype slash = remote.lastIndexOf(QLatin1Char('/'));
    return remote.left(slash + 1) + temporaryUploadName(remote.mid(slash + 1));
}

// Answers after which the same request may well succeed: the server closing down or busy,
// a data connection that could not be opened or broke.
bool transientResponse(long response)
{
    return response == 421 || response == 425 || response == 426 || response == 450 || response == 451;
}

bool transientCode(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSH:
    case CURLE_AGAIN:
        return true;
    default:
        return false;
    }
}

// Failures that concern one file only; everything else means the connection is unusable.
bool fileFailure(CURLcode code)
{
    switch (code) {
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_READ_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return true;
    default:
        return false;
    }
}

QByteArray hashOfFile(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// Tells the observer of the files in stage order, one after another, however they arrive.
class InOrderReport {
public:
    InOrderReport(const QList<int> &order, const QList<ParallelFile> &files, const std::vector<Task> &tasks,
                  UploadObserver &observer)
        : m_order(order), m_files(files), m_tasks(tasks), m_observer(observer)
    {
    }

    void update()
    {
        while (m_head < m_order.size()) {
            const int index = m_order.at(m_head);
            const Task &task = m_tasks[size_t(index)];
            const QString &path = m_files.at(index).local;
            const qint64 size = std::max<qint64>(task.size, 0);
            if (!m_started) {
                m_observer.fileStarted(m_head, path, size);
                m_started = true;
                m_shown = -1;
            }
            const bool arrived = task.state == Task::State::Arrived;
            if (arrived || task.state == Task::State::Failed) {
                if (arrived && m_shown != size)
                    m_observer.fileProgress(size, size);
                m_observer.fileFinished(m_head, path, arrived);
                ++m_head;
                m_started = false;
                continue;
            }
            const qint64 done = std::min(task.progress.load(), size);
            if (task.state == Task::State::Running && done != m_shown) {
                m_shown = done;
                m_observer.fileProgress(done, size);
            }
            return;
        }
    }

private:
    const QList<int> &m_order;
    const QList<ParallelFile> &m_files;
    const std::vector<Task> &m_tasks;
    UploadObserver &m_observer;
    int m_head = 0;
    bool m_started = false;
    qint64 m_shown = -1;
};

class Sender {
public:
    Sender(const QList<ParallelFile> &files, const ParallelOptions &options, UploadObserver &observer,
           const std::function<void(int, qint64, const QByteArray &)> &arrived,
           std::unique_ptr<curl::Easy> loggedIn)
        : m_files(files), m_options(options), m_observer(observer), m_arrived(arrived),
          m_tasks(size_t(files.size())), m_loggedIn(std::move(loggedIn))
    {
        for (int i = 0; i < files.size(); ++i) {
            const QFileInfo info(files.at(i).local);
            m_tasks[size_t(i)].size = info.isFile() ? info.size() : -1;
            m_tasks[size_t(i)].replace = files.at(i).onServer;
            m_tasks[size_t(i)].direct = files.at(i).direct;
        }
    }

    ParallelOutcome run(const QList<QList<int>> &stages)
    {
        QList<int> order;
        qsizetype widest = 1;
        for (const QList<int> &stage : stages) {
            order += stage;
            widest = std::max(widest, stage.size());
        }
        const int count =
            int(std::min<qsizetype>(std::clamp(m_options.connections, 1, kMaxUploadConnections), widest));
        for (int i = 0; i < count; ++i) {
            auto slot = std::make_unique<Slot>();
            if (i == 0 && m_loggedIn) {
                slot->easy = std::move(m_loggedIn);
            } else {
                slot->easy = std::make_unique<curl::Easy>();
                if (!slot->easy->valid()) {
                    m_outcome.ending = ParallelOutcome::Ending::Broken;
                    return m_outcome;
                }
                m_options.configure(*slot->easy);
            }
            slot->stop = &m_stop;
            curl::Easy &easy = *slot->easy;
            easy.set(CURLOPT_READFUNCTION, readChunk);
            easy.set(CURLOPT_READDATA, slot.get());
            easy.set(CURLOPT_SEEKFUNCTION, seekTo);
            easy.set(CURLOPT_SEEKDATA, slot.get());
            easy.set(CURLOPT_XFERINFOFUNCTION, onProgress);
            easy.set(CURLOPT_XFERINFODATA, slot.get());
            easy.set(CURLOPT_NOPROGRESS, 0L);
            m_slots.push_back(std::move(slot));
        }
        m_loggedIn.reset(); // not needed: the server may count it against the user's connections
        qCDebug(vtmNet) << "sending" << m_files.size() << "files over" << count << "connections";

        // One thread per connection: libcurl waits for an FTP transfer's last answer and runs
        // the commands after it without letting the other transfers of a shared multi handle
        // move, so connections sharing one would take turns.
        std::vector<std::thread> workers;
        for (const auto &slot : m_slots)
            workers.emplace_back([this, s = slot.get()] { work(*s); });

        InOrderReport report(order, m_files, m_tasks, m_observer);
        {
            std::unique_lock lock(m_mutex);
            for (const QList<int> &stage : stages) {
                m_queue = stage;
                m_pending = int(stage.size());
                m_wake.notify_all();
                while (m_pending > 0 && m_outcome.ending == ParallelOutcome::Ending::Done) {
                    m_wake.wait_for(lock, std::chrono::milliseconds(100)); // how soon a cancel is heard
                    report.update();
                    if (m_observer.cancelRequested())
                        m_outcome.ending = ParallelOutcome::Ending::Cancelled;
                }
                if (m_outcome.ending != ParallelOutcome::Ending::Done)
                    break;
            }
            m_stop = true;
            m_wake.notify_all();
        }
        for (std::thread &worker : workers)
            worker.join();
        report.update();
        for (int i = 0; i < m_files.size(); ++i) {
            const Task &task = m_tasks[size_t(i)];
            if (m_files.at(i).direct && task.finalWritten && task.state != Task::State::Arrived)
                m_outcome.partial << i;
        }
        return m_outcome;
    }

private:
    // One connection's life: the next file whose pause is over, until the stages are done.
    void work(Slot &slot)
    {
        // The connection says goodbye here, beside the others, not one after another at the end.
        const auto close = qScopeGuard([&slot] { slot.easy.reset(); });
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            const auto now = Clock::now();
            const auto ready = std::find_if(m_queue.begin(), m_queue.end(),
                                            [&](int i) { return m_tasks[size_t(i)].notBefore <= now; });
            if (ready == m_queue.end()) {
                m_wake.wait_for(lock, nextWait());
                continue;
            }
            const int index = *ready;
            m_queue.erase(ready);
            if (!start(slot, index)) {
                m_tasks[size_t(index)].state = Task::State::Failed;
                m_outcome.failed << index;
                --m_pending;
                m_wake.notify_all();
                continue;
            }
            lock.unlock();
            const CURLcode code = curl_easy_perform(slot.easy->get());
            lock.lock();
            // A file that arrived as the stop came still counts: it lies there whole.
            if (m_stop && code != CURLE_OK) {
                Task &task = m_tasks[size_t(slot.task)];
                // The server may have made the file at STOR, before a byte came.
                if (slot.step == Step::Send && !renames(task, m_files.at(slot.task).remote))
                    task.finalWritten = true;
                slot.task = -1;
                slot.progress = nullptr;
                slot.file.close();
                return; // cancelled or broken off: only what had arrived counts
            }
            finished(slot, code);
            m_wake.notify_all();
        }
    }

    std::chrono::milliseconds nextWait() const
    {
        auto wait = std::chrono::milliseconds(100);
        const auto now = Clock::now();
        for (const int index : m_queue) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_tasks[size_t(index)].notBefore - now);
            wait = std::max(std::chrono::milliseconds(1), std::min(wait, left));
        }
        return wait;
    }

    bool renames(const Task &task, const QString &remote) const
    {
        // A line break cannot be part of an FTP command.
        return !m_renameRefused && !task.direct && !remote.contains(QLatin1Char('\r')) &&
               !remote.contains(QLatin1Char('\n'));
    }

    // Our bytes of this run lie under the name the file is sent to: a resume may build on them.
    bool written(const Task &task, const QString &remote) const
    {
        return renames(task, remote) ? task.tempWritten : task.finalWritten;
    }

    QByteArray fileUrl(const QString &remote) const { return m_options.baseUrl + encodedPath(remote).mid(1); }

    // The absolute path of a file below the upload folder, for commands.
    QByteArray commandPath(const QString &remote) const
    {
        QString folder = m_options.sftpFolder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QByteArray path = (folder + remote).toUtf8();
        if (!m_options.sftp)
            return path;
        QByteArray quoted = path;
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        return '"' + quoted + '"';
    }

    void renameCommands(curl::StringList &commands, const QString &remote, bool replace) const
    {
        const QByteArray from = commandPath(withTemporaryName(remote));
        const QByteArray to = commandPath(remote);
        if (m_options.sftp) {
            // An sftp rename does not replace a file: the old one goes a moment before. A file
            // the server is not known to hold is spared that round trip.
            if (replace)
                commands.append("*rm " + to);
            commands.append("rename " + from + ' ' + to);
        } else {
            commands.append("RNFR " + from);
            commands.append("RNTO " + to);
        }
    }

    bool start(Slot &slot, int index)
    {
        Task &task = m_tasks[size_t(index)];
        const ParallelFile &file = m_files.at(index);
        if (task.size < 0)
            return false;
        const bool rename = renames(task, file.remote);
        slot.task = index;
        slot.step = rename || task.next == Step::Probe ? task.next : Step::Send;
        slot.commands.clear();
        slot.read = 0;
        slot.offset = 0;
        slot.progress = nullptr;
        slot.hash.reset();
        CURL *easy = slot.easy->get();
        curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
        curl_easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
        curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
        switch (slot.step) {
        case Step::Send: {
            slot.file.setFileName(file.local);
            if (!slot.file.open(QIODevice::ReadOnly)) {
                slot.task = -1;
                return false;
            }
            const qint64 resumeAt = written(task, file.remote) ? task.resumeAt : 0;
            if (rename)
                renameCommands(slot.commands, file.remote, task.replace);
            else if (task.tempLeft)
                slot.commands.append((m_options.sftp ? "*rm " : "*DELE ") +
                                     commandPath(withTemporaryName(file.remote)));
            slot.url = fileUrl(rename ? withTemporaryName(file.remote) : file.remote);
            slot.progress = &task.progress;
            task.progress = resumeAt;
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(task.size));
            curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(resumeAt));
            curl_easy_setopt(easy, CURLOPT_POSTQUOTE, slot.commands.get());
            if (resumeAt > 0)
                qCInfo(vtmNet) << "resuming" << file.remote << "at" << resumeAt << "of" << task.size;
            break;
        }
        case Step::Probe:
            slot.url = fileUrl(rename ? withTemporaryName(file.remote) : file.remote);
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            break;
        case Step::Rename:
            renameCommands(slot.commands, file.remote, task.replace);
            slot.url = m_options.baseUrl;
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy, CURLOPT_QUOTE, slot.commands.get());
            break;
        }
        curl_easy_setopt(easy, CURLOPT_URL, slot.url.constData());
        slot.easy->clearError();
        task.state = Task::State::Running;
        return true;
    }

    void finished(Slot &slot, CURLcode code)
    {
        const int index = slot.task;
        slot.task = -1;
        slot.progress = nullptr;
        slot.file.close();
        Task &task = m_tasks[size_t(index)];
        const ParallelFile &file = m_files.at(index);
        if (slot.step == Step::Send && (slot.read > 0 || slot.offset > 0))
            (renames(task, file.remote) ? task.tempWritten : task.finalWritten) = true;
        const long response = slot.easy->responseCode();

        if (code == CURLE_OK) {
            succeeded(slot, index);
            return;
        }
        const QString reason = slot.easy->errorText(code);
        if (slot.step == Step::Probe && !transientResponse(response) && !transientCode(code)) {
            task.resumeAt = 0; // no copy there: the file goes up afresh
            task.next = Step::Send;
            requeue(index, Clock::now());
            return;
        }
        if (code == CURLE_QUOTE_ERROR && m_options.sftp && !task.replace && slot.step != Step::Probe) {
            // The name was taken after all: the copy is whole, the old file goes, then the rename.
            task.replace = true;
            task.next = Step::Rename;
            requeue(index, Clock::now());
            return;
        }
        if (code == CURLE_QUOTE_ERROR && !transientResponse(response) && slot.step != Step::Probe) {
            // The copy lies there under its temporary name; this server cannot put it in place.
            if (!m_renameRefused) {
                m_renameRefused = true;
                m_outcome.renameRefused = true;
                qCInfo(vtmNet) << "rename refused:" << reason;
                m_observer.notice(
                    QStringLiteral("Der Server benennt keine Dateien um: Die übrigen Dateien "
                                   "werden direkt unter ihrem Namen gesendet, so dass Besucher "
                                   "während des Uploads halb übertragene Dateien sehen können."));
            }
            task.direct = true;
            task.tempLeft = true;
            requeue(index, Clock::now());
            return;
        }
        if (transientResponse(response) || transientCode(code)) {
            ++task.attempts;
            qCInfo(vtmNet) << "attempt" << task.attempts << "of" << file.remote << "failed:" << reason
                           << "(answer" << response << ')';
            if (task.attempts >= m_options.maxAttempts) {
                breakOff(reason);
                return;
            }
            task.next = written(task, file.remote) ? Step::Probe : Step::Send;
            requeue(index, Clock::now() + m_options.firstPause * (1 << std::min(task.attempts - 1, 6)));
            return;
        }
        if (fileFailure(code) && slot.step == Step::Send) {
            qCInfo(vtmNet) << "not sent:" << file.remote << reason;
            task.state = Task::State::Failed;
            m_outcome.failed << index;
            --m_pending;
            return;
        }
        breakOff(reason);
    }

    void succeeded(Slot &slot, int index)
    {
        Task &task = m_tasks[size_t(index)];
        switch (slot.step) {
        case Step::Probe: {
            curl_off_t held = -1;
            curl_easy_getinfo(slot.easy->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &held);
            // Only a part no longer than the local file can be ours; anything else starts afresh.
            task.resumeAt = held > 0 && held <= task.size ? qint64(held) : 0;
            if (held == task.size && held > 0 && !renames(task, m_files.at(index).remote)) {
                arrive(index, hashOfFile(m_files.at(index).local));
                return;
            }
            task.next = held == task.size && held > 0 ? Step::Rename : Step::Send;
            requeue(index, Clock::now());
            return;
        }
        case Step::Rename:
            arrive(index, hashOfFile(m_files.at(index).local));
            return;
        case Step::Send:
            if (slot.offset + slot.read == task.size) {
                arrive(index, slot.hash.result());
            } else {
                // The file changed while it was read: what arrived is not what the record would name.
                task.state = Task::State::Failed;
                m_outcome.failed << index;
                --m_pending;
            }
            return;
        }
    }

    void arrive(int index, const QByteArray &sha256)
    {
        Task &task = m_tasks[size_t(index)];
        task.state = Task::State::Arrived;
        task.progress = task.size;
        --m_pending;
        m_arrived(index, task.size, sha256);
    }

    void requeue(int index, Clock::time_point notBefore)
    {
        Task &task = m_tasks[size_t(index)];
        task.state = Task::State::Waiting;
        task.notBefore = notBefore;
        m_queue.prepend(index);
    }

    void breakOff(const QString &reason)
    {
        if (m_outcome.ending == ParallelOutcome::Ending::Broken)
            return;
        m_outcome.ending = ParallelOutcome::Ending::Broken;
        m_outcome.detail = reason;
        qCInfo(vtmNet) << "upload broken off:" << reason;
    }

    const QList<ParallelFile> &m_files;
    const ParallelOptions &m_options;
    UploadObserver &m_observer;
    const std::function<void(int, qint64, const QByteArray &)> &m_arrived;
    std::vector<Task> m_tasks;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<curl::Easy> m_loggedIn;
    // Guards everything below and the tasks' states; the observer is told under it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic_bool m_stop = false;
    QList<int> m_queue; // the files of the stage that wait for a connection
    int m_pending = 0;  // files of the stage not yet arrived or given up
    bool m_renameRefused = false;
    ParallelOutcome m_outcome;
};

} // namespace

ParallelOutcome
sendInParallel(const QList<ParallelFile> &files, const QList<QList<int>> &stages,
               const ParallelOptions &options, UploadObserver &observer,
               const std::function<void(int index, qint64 size, const QByteArray &sha256)> &arrived,
               std::unique_ptr<curl::Easy> loggedIn)
{
    Sender sender(files, options, observer, arrived, std::move(loggedIn));
    return sender.run(stages);
}

} // namespace vtm
