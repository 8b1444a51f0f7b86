// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliutil.h"
#include "commands.h"
#include "generator/planmaker.h"
#include "generator/uploadplan.h"
#include "net/ftpupload.h"
#include "net/passwordpolicy.h"
#include "net/secretstore.h"
#include "project/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace vtm::cli {

namespace {

// The fourth field is `kFtpPasswordHelp`.
const CommandHelp kHelp{
    "upload PROJEKT [--list DATEI|-] [--all] [--delete-stale] [--connections N] [--progress]",
    "Überträgt die Dateien der Galerie eines Projekts per FTP, FTPS oder SFTP auf den Server\n"
    "des Projekts. Ohne --list sind es die Dateien, die \"generate\" für dieses Projekt schreibt;\n"
    "ohne --all nur die seit dem letzten Upload geänderten. Auf der Standardausgabe steht, was\n"
    "gesendet und was übersprungen wurde.",
    "  --list DATEI    nur die Dateien dieser Liste übertragen (eine je Zeile, wie \"generate\"\n"
    "                  sie ausgibt); mit - wird die Liste von der Standardeingabe gelesen\n"
    "  --all           alle Dateien senden, auch unveränderte\n"
    "  --delete-stale  Dateien früherer Uploads, die nicht mehr zur Galerie gehören, auf dem\n"
    "                  Server löschen\n"
    "  --connections N über N Verbindungen gleichzeitig senden (1 bis 8); ohne diese Option\n"
    "                  gilt die Einstellung des Projekts (FTP.Connections, anfangs 4)\n"
    "  --progress      den Fortschritt auch ohne Terminal melden: eine Zeile je Datei auf der\n"
    "                  Fehlerausgabe\n",
    kFtpPasswordHelp,
};

// One full path per line, as "generate" prints them; blank lines are skipped.
QStringList readList(QIODevice &device)
{
    QStringList files;
    QTextStream in(&device);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    // One trailing '\r' is dropped so that CRLF lists work. Whitespace-only lines are skipped, but
    // other lines are kept untrimmed, so leading spaces stay part of the path.
    while (in.readLineInto(&line)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            files << line;
    }
    return files;
}

// What was sent and what was left out, one line each, for scripts; then the counts.
void reportOutcome(const UploadResult &result)
{
    // The order is sent files, then unchanged files, then stale remote files (marked deleted or
    // not), then the counts.
    for (const QString &path : result.sent)
        printLine(stdout, QStringLiteral("gesendet: %1").arg(path));
    for (const QString &path : result.skipped)
        printLine(stdout, QStringLiteral("unverändert: %1").arg(path));
    for (const QString &remote : result.stale) {
        printLine(stdout,
                  (result.deleted.contains(remote) ? QStringLiteral("gelöscht: %1")
                                                   : QStringLiteral("nicht mehr Teil der Galerie: %1"))
                      .arg(remote));
    }
    printLine(stdout, QStringLiteral("%1 gesendet, %2 unverändert übersprungen.")
                          .arg(result.sent.size())
                          .arg(result.skipped.size()));
    // Flushed so that the report comes before any error lines that `runUpload` writes to stderr
    // afterwards.
    std::fflush(stdout);
}

// A line that redraws itself for a person at a terminal; with --progress a line per file for a log.
class UploadProgress : public UploadObserver {
public:
    // Per-file lines are only used when stderr is not a terminal; at a terminal `--progress` adds
    // nothing to the redrawn line.
    UploadProgress(bool terminal, bool lines) : m_terminal(terminal), m_lines(lines && !terminal) {}
    // Only the number of files to send is kept; it is the total shown as "%1/%2".
    void planned(const QStringList &toSend, const QStringList &) override { m_count = int(toSend.size()); }
    void fileStarted(int index, const QString &path, qint64) override
    {
        // `index` counts from 0 and is printed as `index + 1`, so the first of four files shows
        // "1/4".
        m_index = index;
        m_name = uploadFileName(path);
        if (m_lines) {
            printLine(stderr, QStringLiteral("Datei %1/%2: %3").arg(index + 1).arg(m_count).arg(m_name));
            std::fflush(stderr);
        }
        // Setting `m_percent` to 0 here means `fileProgress` only redraws once the percentage
        // changes.
        show(0);
    }
    void fileProgress(qint64 done, qint64 size) override
    {
        // Integer percent in qint64, for example 512 of 2048 bytes gives 25. A size of 0 gives 0
        // and avoids dividing by zero.
        const int percent = size > 0 ? int(100 * done / size) : 0;
        if (percent != m_percent)
            show(percent);
    }
    void fileFinished(int, const QString &, bool) override
    {
        // After the last file the redrawn line gets its line break, so later output starts on a
        // new line.
        if (m_terminal && m_index == m_count - 1)
            std::fputs("\n", stderr);
    }
    bool cancelRequested() override { return false; }
    void notice(const QString &text) override { printError(text); }

private:
    void show(int percent)
    {
        m_percent = percent;
        if (!m_terminal)
            return;
        // "\r" returns to the start of the line and "\033[K" clears the rest of it, so each call
        // overwrites the previous state in place.
        std::fprintf(stderr, "\r\033[K[%d/%d] %s %3d %%", m_index + 1, m_count, qPrintable(m_name), percent);
        std::fflush(stderr);
    }

    int m_count = 0;
    bool m_terminal;
    bool m_lines;
    int m_index = 0;
    // Starts at -1 so that it differs from any real percentage.
    int m_percent = -1;
    QString m_name;
};

// The number given with --connections, when it is one the upload takes.
std::optional<int> connectionCount(const QString &text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    // Accepts 1 to `kMaxUploadConnections` after trimming, so " 3 " gives 3 while "0" or "abc"
    // gives nullopt.
    return ok && count >= 1 && count <= kMaxUploadConnections ? std::optional(count) : std::nullopt;
}

// The gallery's own files, as a completed run of this project writes them.
QStringList galleryFiles(const Project &project)
{
    // The list is the one a gallery run for these settings and pictures would write.
    const QStringList files = plannedUploadList(
        makeGalleryPlan(project.Settings, int(project.Pictures.size())), project.Pictures, programFolder());
    // Only the last planned file is checked: if it is not a regular file, the gallery counts as
    // not yet generated. `value` gives an empty name when the list is empty.
    if (files.isEmpty() || !QFileInfo(files.last()).isFile()) {
        printError(QStringLiteral("Die Galerie dieses Projekts ist noch nicht erstellt (\"%1\" fehlt); "
                                  "zuerst \"vignettarium-cli generate\" aufrufen.")
                       .arg(files.value(files.size() - 1)));
        return {};
    }
    return files;
}

} // namespace

int runUpload(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption listOption(QStringLiteral("list"), {}, QStringLiteral("DATEI"));
    const QCommandLineOption allOption(QStringLiteral("all"));
    const QCommandLineOption deleteStaleOption(QStringLiteral("delete-stale"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const QCommandLineOption connectionsOption(QStringLiteral("connections"), {}, QStringLiteral("N"));
    parser.addOptions({listOption, allOption, deleteStaleOption, progressOption, connectionsOption});
    if (const std::optional<int> answered = parseCommandLine(parser, args, kHelp))
        return *answered;
    // Exactly one project is needed; `--list` with an empty value is refused like a wrong call.
    if (parser.positionalArguments().size() != 1 || parser.positionalArguments().first().isEmpty() ||
        (parser.isSet(listOption) && parser.value(listOption).isEmpty())) {
        printUsageError(kHelp);
        return ExitUsage;
    }
    const QString projectArg = parser.positionalArguments().first();
    const QString listArg = parser.value(listOption);
    const bool all = parser.isSet(allOption);
    const bool deleteStale = parser.isSet(deleteStaleOption);
    const bool progressLines = parser.isSet(progressOption);
    std::optional<int> connections;
    if (parser.isSet(connectionsOption)) {
        connections = connectionCount(parser.value(connectionsOption));
        if (!connections) {
            printError(QStringLiteral("--connections erwartet eine Zahl von 1 bis %1, nicht \"%2\".")
                           .arg(kMaxUploadConnections)
                           .arg(parser.value(connectionsOption)));
            return ExitUsage;
        }
    }
    const std::optional<Project> loaded = loadProjectArgument(projectArg);
    if (!loaded)
        return ExitUsage;
    const Project &project = *loaded;

    QStringList files;
    if (listArg.isEmpty()) {
        files = galleryFiles(project);
        if (files.isEmpty())
            return ExitUsage;
    } else if (listArg == QLatin1String("-")) {
        // If stdin cannot be opened, `files` stays empty and the "no files" error below ends the
        // run.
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
    // The entry page is the first index page of the gallery plan built from the same settings and
    // picture count.
    job.entryPage = makeGalleryPlan(s, int(project.Pictures.size())).layout.indexPagePath(1);
    job.useRecord = true;
    // With `--all` every listed file is sent; without it only files changed since the last
    // recorded upload are sent.
    job.onlyChanged = !all;
    job.deleteStale = deleteStale;
    // Without `--connections` the project's setting applies.
    job.connections = connections.value_or(uploadConnections(s));

    UploadProgress progress(stderrIsTerminal(), progressLines);
    const UploadResult result = uploadFiles(job, progress);
    // The report is printed before the status is checked, so whatever was sent is listed even when
    // the connection failed.
    reportOutcome(result);
    if (result.status == UploadResult::Status::ConnectionFailed) {
        QString message = connectionFailureMessage(s.Server);
        if (!result.detail.isEmpty())
            message += QStringLiteral(" (") + result.detail + QLatin1Char(')');
        printError(message);
        // ExitConnection is returned before the individual failed files are listed.
        return ExitConnection;
    }
    for (const QString &failed : result.failedFiles)
        printError(QStringLiteral("nicht übertragen: %1").arg(failed));
    // Each failed file is named on stderr, and any failure makes the result ExitPartial.
    return result.failedFiles.isEmpty() ? ExitOk : ExitPartial;
}

} // namespace vtm::cli
