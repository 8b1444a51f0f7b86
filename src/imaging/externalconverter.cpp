// SPDX-License-Identifier: GPL-3.0-or-later
#include "externalconverter.h"

#include "picture.h"
#include "sizes.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace vtm {
namespace {

QString resample(const QString &width, const QString &height)
{
    // For example, width "800" and height "0" give "/resample=(800,0)".
    return QStringLiteral("/resample=(%1,%2)").arg(width, height);
}

QString convert(const QString &target)
{
    return QStringLiteral("/convert=") + target;
}

// Bounds how late an ended process is noticed; short beside any conversion.
void pause()
{
    QThread::msleep(5);
}

} // namespace

QStringList externalConversionArguments(const SizeRule &rule, const QString &source, const QString &target,
                                        QSize sourceSize)
{
    QString size;
    // Only percent mode turns the rule into concrete pixels from `sourceSize`; the other kinds
    // pass the field texts through unchanged, with "0" on the side the program is to derive.
    switch (rule.kind) {
    case SizeRule::Kind::Percent: {
        const QSize t = rule.sizeFor(sourceSize);
        size = resample(QString::number(t.width()), QString::number(t.height()));
        break;
    }
    case SizeRule::Kind::ByHeight:
        size = resample(QStringLiteral("0"), rule.heightText);
        break;
    case SizeRule::Kind::ByWidth:
        size = resample(rule.widthText, QStringLiteral("0"));
        break;
    case SizeRule::Kind::Box:
        size = resample(rule.widthText, rule.heightText);
        break;
    }
    return {source, size, convert(target)};
}

std::optional<QStringList> externalConversionArguments(const SizeRule &rule, const QString &source,
                                                       const QString &target, QString *error)
{
    QSize sourceSize;
    // Only percent mode needs the source's size, so the other kinds never read the source file
    // here.
    if (rule.kind == SizeRule::Kind::Percent) {
        const std::optional<QSize> probed = probePictureSize(source, error);
        if (!probed)
            return std::nullopt;
        sourceSize = *probed;
    }
    return externalConversionArguments(rule, source, target, sourceSize);
}

QString externalCommandLine(const QString &program, const QStringList &arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

struct ExternalConverter::Private {
    QString program;
    std::vector<pid_t> running;
    QStringList outputs;
    std::vector<pid_t> pids; // of outputs, one by one
    // At least two, even on a machine that reports a single core.
    int maxRunning = std::max(2, QThread::idealThreadCount());

    // Collects processes that have ended; true when none is left.
    bool reap()
    {
        // A pid leaves the list when waitpid collected it, or when it is no longer a child of this
        // process (ECHILD), so a pid collected elsewhere cannot block the waits forever; other
        // errors such as EINTR keep it for the next pass.
        std::erase_if(running, [](pid_t pid) {
            int status = 0;
            const pid_t r = waitpid(pid, &status, WNOHANG);
            return r == pid || (r < 0 && errno == ECHILD);
        });
        return running.empty();
    }

    // Polls in 5 ms steps; true as soon as no more than `atMostRunning` processes remain, false
    // once the deadline has passed with more still running.
    bool waitUntil(const QDeadlineTimer &deadline, std::size_t atMostRunning)
    {
        for (;;) {
            reap();
            if (running.size() <= atMostRunning)
                return true;
            if (deadline.hasExpired())
                return false;
            pause();
        }
    }
};

ExternalConverter::ExternalConverter(QString program) : d(new Private{std::move(program), {}, {}, {}}) {}

ExternalConverter::~ExternalConverter()
{
    d->reap();
    if (!d->running.empty()) {
        // Conversions still running go on writing their pictures; someone has to collect them
        // when they end.
        std::thread([pids = d->running] {
            for (pid_t pid : pids) {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }).detach();
    }
    delete d;
}

void ExternalConverter::setMaxRunning(int count)
{
    // Kept at 1 or more so that `maxRunning - 1` in start() can never wrap around as a size_t.
    d->maxRunning = std::max(1, count);
}

bool ExternalConverter::start(const QStringList &arguments, const QString &outputPath, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Das Umwandlungsprogramm \"%1\" kann nicht gestartet werden: %2")
                         .arg(d->program, reason);
        return false;
    };
    if (d->program.isEmpty())
        return fail(QStringLiteral("Es ist kein Programm angegeben."));
    const QFileInfo info(d->program);
    if (!info.isFile())
        return fail(QStringLiteral("Die Datei wurde nicht gefunden."));
    if (!info.isExecutable())
        return fail(QStringLiteral("Die Datei ist nicht ausführbar."));

    // Waits for a free slot: with maxRunning 4, until at most 3 run. The result is ignored, so
    // after a minute the new process starts anyway and more than maxRunning may then run.
    d->waitUntil(QDeadlineTimer(60 * 1000), std::size_t(d->maxRunning - 1));

    std::vector<QByteArray> encoded;
    encoded.reserve(std::size_t(arguments.size()) + 1);
    encoded.push_back(QFile::encodeName(d->program));
    for (const QString &a : arguments)
        encoded.push_back(QFile::encodeName(a));
    // argv points into the byte arrays of `encoded`, so `encoded` must outlive posix_spawn.
    std::vector<char *> argv;
    for (QByteArray &a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads its standard input from /dev/null; standard output and error are inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: argv[0] is used as a path, with no PATH search.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return fail(QString::fromLocal8Bit(std::strerror(rc)));
    // `running` drives throttling and shrinks as processes end; `outputs` and `pids` stay
    // parallel, one entry per start, and never shrink.
    d->running.push_back(pid);
    d->outputs << outputPath;
    d->pids.push_back(pid);
    return true;
}

bool ExternalConverter::waitForAll(int msecs)
{
    return d->waitUntil(QDeadlineTimer(msecs), 0);
}

bool ExternalConverter::waitFor(const QString &outputPath, int msecs)
{
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        d->reap();
        bool running = false;
        // The same path may have been started more than once, so any entry for it whose pid is
        // still in `running` counts; a path never started counts as finished.
        for (qsizetype i = 0; i < d->outputs.size() && !running; ++i)
            running =
                d->outputs.at(i) == outputPath &&
                std::find(d->running.begin(), d->running.end(), d->pids[std::size_t(i)]) != d->running.end();
        if (!running)
            return true;
        if (deadline.hasExpired())
            return false;
        pause();
    }
}

QStringList ExternalConverter::missingOutputs() const
{
    QStringList missing;
    for (const QString &output : d->outputs) {
        const QFileInfo info(output);
        // An empty file counts as missing, since a conversion may have created its output without
        // filling it; every output ever started is checked, whether its process has ended or not.
        if (!info.isFile() || info.size() == 0)
            missing << output;
    }
    return missing;
}

} // namespace vtm
