#include "cliutil.h"
#include "commands.h"
#include "generator/generationrun.h"
#include "project/placing.h"
#include "project/programfolder.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace vtm::cli {

namespace {

const CommandHelp kHelp{
    "generate PROJEKT [--save-dir DIR] [--full] [--memory-budget MB] [--progress]",
    "Erstellt die Galerie eines Projekts und gibt jede Datei, die dabei geschrieben wurde,\n"
    "auf einer Zeile aus (die Liste, die \"upload\" überträgt).",
    "  --save-dir DIR  die Galerie in DIR statt im Zielverzeichnis des Projekts erstellen\n"
    "  --full          alles neu erstellen, auch Bilder, die noch aktuell sind\n"
    "  --memory-budget MB\n"
    "                  Speicher für gleichzeitig verkleinerte Bilder (Standard: 600)\n"
    "  --progress      den Fortschritt auch ohne Terminal melden: eine Zeile je Bild auf der\n"
    "                  Fehlerausgabe (im Terminal steht immer ein Balken)\n",
    kSourceDateEpochHelp,
};

// Without a person to ask, every question is answered No; messages go to stderr.
class ConsolePrompter : public Prompter {
public:
    void warning(const QString &text) override { printError(text); }
    void error(const QString &text) override { printError(text); }
    void information(const QString &text) override { printError(text); }
    Answer askYesNoCancel(const QString &text) override
    {
        printError(text);
        printError(QStringLiteral("Antwort: Nein"));
        return Answer::No;
    }
};

class NoOpener : public DocumentOpener {
public:
    void openDocument(const QString &) override {}
};

// A bar on stderr for a person watching a terminal; with --progress a line per picture for a log.
class ProgressReport : public GenerationObserver {
public:
    ProgressReport(bool terminal, bool lines, const QList<PictureEntry> &pictures)
        : m_terminal(terminal), m_lines(lines && !terminal), m_pictures(pictures)
    {
    }
    ~ProgressReport() override
    {
        if (m_drawn)
            std::fputc('\n', stderr);
    }
    void progressChanged(int percent) override
    {
        if (percent == m_last)
            return;
        m_last = percent;
        if (!m_terminal)
            return;
        m_drawn = true;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d %%", QByteArray(filled, '#').constData(),
                     QByteArray(width - filled, '-').constData(), percent);
        std::fflush(stderr);
    }
    void pictureStarting(int index) override
    {
        if (!m_lines)
            return;
        printLine(stderr, QStringLiteral("[%1 %] Bild %2/%3: %4")
                              .arg(qMax(m_last, 0), 3)
                              .arg(index + 1)
                              .arg(m_pictures.size())
                              .arg(m_pictures.value(index).FileName));
        std::fflush(stderr);
    }

private:
    bool m_terminal;
    bool m_lines;
    const QList<PictureEntry> &m_pictures;
    int m_last = -1;
    bool m_drawn = false;
};

// Ctrl+C asks the run to stop at its next checkpoint, so that no half-made file stays behind.
std::atomic<GenerationRun *> g_running{nullptr};

extern "C" void requestStop(int)
{
    if (GenerationRun *run = g_running.load())
        run->requestCancel();
}

} // namespace

int runGenerate(const QStringList &args)
{
    if (helpAnswered(args, kHelp))
        return ExitOk;
    QString projectPath;
    QString saveDir;
    bool progressLines = false;
    bool full = false;
    QString budget;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--save-dir") && i + 1 < args.size()) {
            saveDir = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--save-dir="))) {
            saveDir = arg.mid(11);
        } else if (arg == QLatin1String("--progress")) {
            progressLines = true;
        } else if (arg == QLatin1String("--full")) {
            full = true;
        } else if (arg == QLatin1String("--memory-budget") && i + 1 < args.size()) {
            budget = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--memory-budget="))) {
            budget = arg.mid(16);
        } else if (!arg.startsWith(QLatin1String("--")) && projectPath.isEmpty()) {
            projectPath = arg;
        } else {
            printUsageError(kHelp);
            return ExitUsage;
        }
    }
    bool budgetOk = true;
    const int budgetMb = budget.isEmpty() ? kDefaultMemoryBudgetMb : budget.toInt(&budgetOk);
    if (!budgetOk || budgetMb < 1) {
        printError(
            QStringLiteral("Das Speicherbudget \"%1\" ist keine ganze Zahl von Megabyte ab 1.").arg(budget));
        return ExitUsage;
    }
    if (projectPath.isEmpty()) {
        printUsageError(kHelp);
        return ExitUsage;
    }
    const std::optional<Project> loaded = loadProjectArgument(projectPath);
    if (!loaded)
        return ExitUsage;
    const Project &project = *loaded;
    const QString program = programFolder();

    GenerationInput input{project.Settings, project.Pictures, program, budgetMb};
    input.full = full;
    if (!saveDir.isEmpty())
        input.settings.SaveDir = QFileInfo(saveDir).absoluteFilePath();
    ConsolePrompter prompter;
    NoOpener opener;
    GenerationReport report;
    {
        ProgressReport progress(stderrIsTerminal(), progressLines, project.Pictures);
        GenerationRun run(std::move(input), prompter, opener, &progress);
        g_running.store(&run);
        const auto previous = std::signal(SIGINT, requestStop);
        report = run.run();
        std::signal(SIGINT, previous);
        g_running.store(nullptr);
    }
    if (report.outcome == GenerationReport::Outcome::Cancelled) {
        printError(QStringLiteral("Die Erstellung der Galerie wurde abgebrochen."));
        return 128 + SIGINT;
    }
    if (report.outcome != GenerationReport::Outcome::Completed)
        return ExitCheckFailed;
    for (const QString &file : report.uploadList)
        printLine(stdout, file);
    std::fflush(stdout);
    for (const FailedFile &warned : report.warnings)
        printError(warned.reason);
    for (const FailedFile &failed : report.failures)
        printError(failed.reason.contains(failed.path) ? failed.reason
                                                       : failed.path + QLatin1String(": ") + failed.reason);
    return report.failures.isEmpty() ? ExitOk : ExitPartial;
}

} // namespace vtm::cli
