#include "commands.h"
#include "net/ftpupload.h"
#include "net/passwordpolicy.h"
#include "net/secretstore.h"
#include "project/placing.h"
#include "project/programfolder.h"
#include "project/projectfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace vtm::cli {

namespace {

void printError(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("vignettarium-cli: ") + text + QLatin1Char('\n')), stderr);
}

// One full path per line, as "generate" prints them; blank lines are skipped.
QStringList readList(QIODevice &device)
{
    QStringList files;
    QTextStream in(&device);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            files << line;
    }
    return files;
}

void printLine(const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// What was sent and what was left out, one line each, for scripts; then the counts.
void reportOutcome(const UploadResult &result)
{
    for (const QString &path : result.sent)
        printLine(QStringLiteral("gesendet: %1").arg(path));
    for (const QString &path : result.skipped)
        printLine(QStringLiteral("unverändert: %1").arg(path));
    for (const QString &remote : result.stale) {
        printLine((result.deleted.contains(remote) ? QStringLiteral("gelöscht: %1")
                                                   : QStringLiteral("nicht mehr Teil der Galerie: %1"))
                      .arg(remote));
    }
    printLine(QStringLiteral("%1 gesendet, %2 unverändert übersprungen.")
                  .arg(result.sent.size())
                  .arg(result.skipped.size()));
    std::fflush(stdout);
}

// Progress for a person watching; scripts reading stderr get only the messages.
class TerminalProgress : public UploadObserver {
public:
    explicit TerminalProgress(bool terminal) : m_terminal(terminal) {}
    void planned(const QStringList &toSend, const QStringList &) override { m_count = int(toSend.size()); }
    void fileStarted(int index, const QString &path, qint64) override
    {
        m_index = index;
        m_name = uploadFileName(path);
        show(0);
    }
    void fileProgress(qint64 done, qint64 size) override
    {
        const int percent = size > 0 ? int(100 * done / size) : 0;
        if (percent != m_percent)
            show(percent);
    }
    void fileFinished(int, const QString &, bool) override
    {
        if (m_terminal && m_index == m_count - 1)
            std::fputs("\n", stderr);
    }
    bool cancelRequested() override { return false; }

private:
    void show(int percent)
    {
        m_percent = percent;
        if (!m_terminal)
            return;
        std::fprintf(stderr, "\r\033[K[%d/%d] %s %3d %%", m_index + 1, m_count, qPrintable(m_name), percent);
        std::fflush(stderr);
    }

    int m_count = 0;
    bool m_terminal;
    int m_index = 0;
    int m_percent = -1;
    QString m_name;
};

} // namespace

int runUpload(const QStringList &args)
{
    QString projectArg, listArg;
    bool all = false, deleteStale = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--list") && i + 1 < args.size())
            listArg = args[++i];
        else if (args[i] == QLatin1String("--all"))
            all = true;
        else if (args[i] == QLatin1String("--delete-stale"))
            deleteStale = true;
        else if (projectArg.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            projectArg = args[i];
        else {
            printError(QStringLiteral(
                "Aufruf: vignettarium-cli upload PROJEKT [--list DATEI] [--all] [--delete-stale]"));
            return ExitUsage;
        }
    }
    if (projectArg.isEmpty()) {
        printError(QStringLiteral(
            "Aufruf: vignettarium-cli upload PROJEKT [--list DATEI] [--all] [--delete-stale]"));
        return ExitUsage;
    }
    const QString path = QFileInfo(projectArg).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        printError(QStringLiteral("Die Projektdatei \"%1\" wurde nicht gefunden.").arg(path));
        return ExitUsage;
    }
    QString loadError;
    const Project project = loadPlacedProjectFile(path, programFolder(), &loadError);
    if (!loadError.isEmpty()) {
        printError(loadError);
        return ExitUsage;
    }

    QStringList files;
    if (listArg.isEmpty() || listArg == QLatin1String("-")) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            files = readList(in);
    } else {
        QFile in(listArg);
        if (!in.open(QIODevice::ReadOnly)) {
            printError(QStringLiteral("Die Liste \"%1\" konnte nicht gelesen werden.").arg(listArg));
            return ExitUsage;
        }
        files = readList(in);
    }
    if (files.isEmpty()) {
        printError(QStringLiteral("Die Liste nennt keine Dateien."));
        return ExitUsage;
    }

    const ProjectSettings &s = project.Settings;
    UploadJob job;
    job.server = s.Server;
    job.user = s.User;
    KeychainSecretStore store;
    job.password =
        findPassword(qEnvironmentVariable("VIGNETTARIUM_FTP_PASSWORD"), s.Pass, s.Server, s.User, store);
    job.serverFolder = normaliseServerFolder(s.ServerDir);
    job.saveDir = s.SaveDir;
    job.files = files;
    job.useRecord = true;
    job.onlyChanged = !all;
    job.deleteStale = deleteStale;

    TerminalProgress progress(isatty(fileno(stderr)) == 1);
    const UploadResult result = uploadFiles(job, progress);
    reportOutcome(result);
    if (result.status == UploadResult::Status::ConnectionFailed) {
        QString message = connectionFailureMessage(s.Server);
        if (!result.detail.isEmpty())
            message += QStringLiteral(" (") + result.detail + QLatin1Char(')');
        printError(message);
        return ExitConnection;
    }
    for (const QString &failed : result.failedFiles)
        printError(QStringLiteral("nicht übertragen: %1").arg(failed));
    return result.failedFiles.isEmpty() ? ExitOk : ExitPartial;
}

} // namespace vtm::cli
