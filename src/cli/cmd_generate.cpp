// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliutil.h"
#include "commands.h"
#include "generator/fileops.h"
#include "generator/generationrun.h"
#include "generator/planmaker.h"
#include "imaging/convertertrust.h"
#include "imaging/writegate.h"
#include "project/numbertext.h"
#include "project/placing.h"
#include "project/programfolder.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vtm::cli {

namespace {

// The usage's first word also names the command in error messages.
const CommandHelp kHelp{
    "generate PROJEKT [--save-dir DIR] [--mkdir] [--full] [--memory-budget MB]\n"
    "         [--allow-converter PROGRAMM] [--wait] [--progress]",
    "Erstellt die Galerie eines Projekts und gibt jede Datei, die dabei geschrieben wurde,\n"
    "auf einer Zeile aus (die Liste, die \"upload\" überträgt).",
    "  --save-dir DIR  die Galerie in DIR statt im Zielverzeichnis des Projekts erstellen\n"
    "  --mkdir         das Zielverzeichnis anlegen, wenn es fehlt und sein übergeordneter\n"
    "                  Ordner existiert\n"
    "  --full          alles neu erstellen, auch Bilder, die noch aktuell sind\n"
    "  --memory-budget MB\n"
    "                  Speicher für gleichzeitig verkleinerte Bilder (Standard: 600)\n"
    "  --allow-converter PROGRAMM\n"
    "                  das externe Umwandlungsprogramm des Projekts freigeben (mehrfach möglich)\n"
    "  --wait          warten, solange ein anderer Lauf die Galerie im selben Ordner erstellt,\n"
    "                  statt mit Code 2 zu enden\n"
    "  --progress      den Fortschritt auch ohne Terminal melden: eine Zeile je Bild auf der\n"
    "                  Fehlerausgabe (im Terminal steht immer ein Balken)\n",
    kGenerateEnvironmentHelp,
};

// Without a person to ask, every question is answered No; messages go to stderr.
class ConsolePrompter : public Prompter {
public:
    void warning(const QString &text) override { printError(text); }
    void error(const QString &text) override { printError(text); }
    void information(const QString &text) override { printError(text); }
    Answer askYesNoCancel(const QString &text) override
    {
        // Both the question and the forced answer go to stderr, so a log shows what was decided.
        printError(text);
        printError(QStringLiteral("Antwort: Nein"));
        return Answer::No;
    }
};

class NoOpener : public DocumentOpener {
public:
    // Documents the run asks to open are ignored.
    void openDocument(const QString &) override {}
};

// A bar on stderr for a person watching a terminal; with --progress a line per picture for a log.
class ProgressReport : public GenerationObserver {
public:
    // Lines are switched off on a terminal, where the bar is drawn instead, so one run never mixes
    // the two.
    ProgressReport(bool terminal, bool lines, const QList<PictureEntry> &pictures)
        : m_terminal(terminal), m_lines(lines && !terminal), m_pictures(pictures)
    {
    }
    ~ProgressReport() override
    {
        // Ends the bar's line so the next message on stderr starts afresh; only when a bar was
        // drawn.
        if (m_drawn)
            std::fputc('\n', stderr);
    }
    void progressChanged(int percent) override
    {
        // Repeated percentages are dropped; m_last is updated even without a terminal, since the
        // lines print it.
        if (percent == m_last)
            return;
        m_last = percent;
        if (!m_terminal)
            return;
        m_drawn = true;
        constexpr int width = 40;
        // Integer division: 37 % fills 37 * 40 / 100 = 14 places with '#' and leaves 26 '-'.
        const int filled = percent * width / 100;
        // "\r" returns to the line's start, so each draw overwrites the previous one.
        std::fprintf(stderr, "\r[%s%s] %3d %%", QByteArray(filled, '#').constData(),
                     QByteArray(width - filled, '-').constData(), percent);
        std::fflush(stderr);
    }
    void pictureStarting(int index) override { announce(QStringLiteral("Bild %1/%2: %3"), index); }
    void clipEncoding(int index) override
    {
        announce(QStringLiteral("Video %1/%2 wird umgewandelt: %3"), index);
    }

private:
    // One line per picture or clip: `what` takes its number, the count and its file name.
    void announce(const QString &what, int index)
    {
        // A negative index prints nothing; before any percentage qMax shows 0 instead of -1.
        if (!m_lines || index < 0)
            return;
        printLine(stderr,
                  QStringLiteral("[%1 %] ").arg(qMax(m_last, 0), 3) +
                      what.arg(index + 1).arg(m_pictures.size()).arg(m_pictures.value(index).FileName));
        std::fflush(stderr);
    }

    bool m_terminal;
    bool m_lines;
    // A reference: the list must outlive the report, as project.Pictures does in runGenerate.
    const QList<PictureEntry> &m_pictures;
    int m_last = -1;
    bool m_drawn = false;
};

// Ctrl+C, TERM and HUP ask the run to stop at its next checkpoint, so that no half-made file
// stays behind. A second signal ends the program at once (a large decode may take long), after
// removing the part files. The handler only writes to a pipe; a thread of ours does the rest.
int g_signalPipe[2] = {-1, -1};

extern "C" void forwardSignal(int signal)
{
    // Saves errno, writes one byte and restores errno; the signal numbers used here fit in a char.
    const int saved = errno;
    const char byte = char(signal);
    // The result is ignored: a signal whose byte cannot be written is lost.
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

class StopSignals {
public:
    StopSignals(GenerationRun &run, QStringList partFolders)
    {
        // Without a pipe neither the thread nor the handlers are set up, so signals keep their
        // previous handling and received() stays 0.
        if (pipe2(g_signalPipe, O_CLOEXEC) != 0)
            return;
        // The thread holds `run` by reference; StopSignals must go before the run, as in
        // runGenerate, where it is declared after it.
        m_thread = std::thread([&run, folders = std::move(partFolders), this] {
            char byte = 0;
            // Byte 0 is the destructor's word to stop; end of input or a read error ends the loop
            // as well.
            while (read(g_signalPipe[0], &byte, 1) == 1 && byte != 0) {
                // First signal: kept and a cancel requested; the run stops at its next checkpoint.
                if (m_received.load() == 0) {
                    m_received.store(byte);
                    run.requestCancel();
                    continue;
                }
                // Second signal: the write gate closes before the part files are removed, then
                // _exit skips all destructors, e.g. a second Ctrl+C exits with 130.
                closeWriteGate();
                for (const QString &folder : folders)
                    removePartialFiles(folder);
                _exit(128 + byte);
            }
        });
        struct sigaction action {};
        action.sa_handler = forwardSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &action, &m_previous[i]);
    }
    ~StopSignals()
    {
        if (!m_thread.joinable())
            return;
        // Handlers restored before the stop byte, so a late signal no longer writes into a pipe
        // about to close.
        for (int i = 0; i < 3; ++i)
            sigaction(kSignals[i], &m_previous[i], nullptr);
        // Reuses the handler's write to send the stop byte 0.
        forwardSignal(0);
        m_thread.join();
        // Closed only after the join, since the thread reads the pipe until then.
        close(g_signalPipe[0]);
        close(g_signalPipe[1]);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The first signal received, 0 for none; read it after the run.
    int received() const { return m_received.load(); }

private:
    // Same order as m_previous, which restores them index by index.
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[3]{};
    std::thread m_thread;
    std::atomic<int> m_received{0};
};

// The list is what a script pipes on to the upload: losing it must not look like success.
bool printFileList(const QStringList &files)
{
    for (const QString &file : files)
        printLine(stdout, file);
    // ferror also catches a failure in any earlier line's write, not only in the flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    printError(QStringLiteral("Die Liste der geschriebenen Dateien kann nicht auf die Standardausgabe "
                              "geschrieben werden: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace

int runGenerate(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption saveDirOption(QStringLiteral("save-dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption mkdirOption(QStringLiteral("mkdir"));
    const QCommandLineOption fullOption(QStringLiteral("full"));
    const QCommandLineOption budgetOption(QStringLiteral("memory-budget"), {}, QStringLiteral("MB"));
    const QCommandLineOption converterOption(QStringLiteral("allow-converter"), {},
                                             QStringLiteral("PROGRAMM"));
    const QCommandLineOption progressOption(QStringLiteral("progress"));
    const QCommandLineOption waitOption(QStringLiteral("wait"));
    parser.addOptions(
        {saveDirOption, mkdirOption, fullOption, budgetOption, converterOption, progressOption, waitOption});
    // Help, version or an option fault end the call here.
    if (const std::optional<int> answered = parseCommandLine(parser, args, kHelp))
        return *answered;
    // Exactly one project path, and not an empty one.
    if (parser.positionalArguments().size() != 1 || parser.positionalArguments().first().isEmpty()) {
        printUsageError(kHelp);
        return ExitUsage;
    }
    const QString projectPath = parser.positionalArguments().first();
    const QString saveDir = parser.value(saveDirOption);
    const bool progressLines = parser.isSet(progressOption);
    const bool full = parser.isSet(fullOption);
    const bool wait = parser.isSet(waitOption);
    const QString budget = parser.value(budgetOption);
    // Converters from the environment first, then one for each --allow-converter given.
    const QStringList allowedConverters = convertersAllowedByEnvironment() + parser.values(converterOption);
    // No budget gives the default, "512" gives 512, while "0" or a non-number ends with ExitUsage.
    const std::optional<int> budgetMb =
        budget.isEmpty() ? std::optional(kDefaultMemoryBudgetMb) : wholeNumber(budget);
    if (!budgetMb || *budgetMb < 1) {
        printError(
            QStringLiteral("Das Speicherbudget \"%1\" ist keine ganze Zahl von Megabyte ab 1.").arg(budget));
        return ExitUsage;
    }
    const std::optional<Project> loaded = loadProjectArgument(projectPath);
    if (!loaded)
        return ExitUsage;
    const Project &project = *loaded;
    const QString program = programFolder();

    ProjectDocument document;
    document.project() = project;
    // The override is made absolute against the current folder and changes only this run's copy of
    // the settings.
    if (!saveDir.isEmpty())
        document.project().Settings.SaveDir = QFileInfo(saveDir).absoluteFilePath();
    RunOptions options;
    options.programFolder = program;
    options.memoryBudgetMb = *budgetMb;
    options.full = full;
    options.allowedConverters = allowedConverters;
    options.askToConfirmConverter = false; // no one to ask
    options.waitForOtherRun = wait;
    const GenerationInput input = makeGenerationInput(document, std::move(options));
    // Uses the settings after the override, so --mkdir makes the --save-dir folder.
    if (parser.isSet(mkdirOption) && !makeTargetFolder(input.settings.SaveDir))
        return ExitUsage;
    // The layout here only names the folders whose part files a second signal removes.
    const OutputLayout layout = makeGalleryPlan(input.settings, int(input.pictures.size())).layout;
    ConsolePrompter prompter;
    NoOpener opener;
    GenerationReport report;
    int signal = 0;
    {
        ProgressReport progress(stderrIsTerminal(), progressLines, project.Pictures);
        GenerationRun run(input, prompter, opener, &progress);
        StopSignals stop(run, {layout.saveDir, layout.pictureFolder});
        report = run.run();
        // Read inside the block, while stop still exists.
        signal = stop.received();
    }
    if (report.outcome == GenerationReport::Outcome::Cancelled) {
        printError(QStringLiteral("Die Erstellung der Galerie wurde abgebrochen."));
        // A cancel with no signal counts as Ctrl+C: 130; a TERM gives 143.
        return 128 + (signal != 0 ? signal : SIGINT);
    }
    // Any other outcome ends with ExitCheckFailed and no list on stdout.
    if (report.outcome != GenerationReport::Outcome::Completed)
        return ExitCheckFailed;
    // The list goes out before the warnings and failures, which use stderr, so stdout holds only
    // file names.
    if (!printFileList(report.uploadList))
        return ExitUsage;
    for (const Failure &warned : report.warnings)
        printError(warned.reason);
    // A log names every file that is missing, each once (the window shows the first ten).
    for (const Failure &failed : report.failures)
        printError(failureLine(failed));
    // Missing files after a completed run give ExitPartial; the list has been printed all the
    // same.
    return report.failures.isEmpty() ? ExitOk : ExitPartial;
}

} // namespace vtm::cli
