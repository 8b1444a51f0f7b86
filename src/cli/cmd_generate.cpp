#include "commands.h"
#include "generator/generationrun.h"
#include "project/numbertext.h"
#include "project/placing.h"
#include "project/programfolder.h"
#include "project/projectfile.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace vtm::cli {

namespace {

void printLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printError(const QString &text)
{
    printLine(stderr, QStringLiteral("vignettarium-cli: ") + text);
}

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

// A bar on stderr, drawn only for a person watching a terminal.
class ProgressBar : public GenerationObserver {
public:
    ~ProgressBar() override
    {
        if (m_drawn)
            std::fputc('\n', stderr);
    }
    void progressChanged(int percent) override
    {
        if (percent == m_last)
            return;
        m_last = percent;
        m_drawn = true;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d %%", QByteArray(filled, '#').constData(),
                     QByteArray(width - filled, '-').constData(), percent);
        std::fflush(stderr);
    }

private:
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
    const QString usage = QStringLiteral(
        "Aufruf: vignettarium-cli generate PROJEKT [--save-dir DIR] [--full] [--memory-budget MB]");
    QString projectPath;
    QString saveDir;
    bool full = false;
    QString budget;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--save-dir") && i + 1 < args.size()) {
            saveDir = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--save-dir="))) {
            saveDir = arg.mid(11);
        } else if (arg == QLatin1String("--full")) {
            full = true;
        } else if (arg == QLatin1String("--memory-budget") && i + 1 < args.size()) {
            budget = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--memory-budget="))) {
            budget = arg.mid(16);
        } else if (!arg.startsWith(QLatin1String("--")) && projectPath.isEmpty()) {
            projectPath = arg;
        } else {
            printError(usage);
            return ExitUsage;
        }
    }
    const std::optional<int> budgetMb =
        budget.isEmpty() ? std::optional(kDefaultMemoryBudgetMb) : wholeNumber(budget);
    if (!budgetMb || *budgetMb < 1) {
        printError(
            QStringLiteral("Das Speicherbudget \"%1\" ist keine ganze Zahl von Megabyte ab 1.").arg(budget));
        return ExitUsage;
    }
    if (projectPath.isEmpty()) {
        printError(usage);
        return ExitUsage;
    }
    const QString path = QFileInfo(projectPath).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        printError(QStringLiteral("Die Projektdatei \"%1\" wurde nicht gefunden.").arg(path));
        return ExitUsage;
    }
    const QString program = programFolder();
    QString error;
    const Project project = loadPlacedProjectFile(path, program, &error);
    if (!error.isEmpty()) {
        printError(error);
        return ExitUsage;
    }

    GenerationInput input{project.Settings, project.Pictures, program, *budgetMb};
    input.full = full;
    if (!saveDir.isEmpty())
        input.settings.SaveDir = QFileInfo(saveDir).absoluteFilePath();
    ConsolePrompter prompter;
    NoOpener opener;
    GenerationReport report;
    {
        ProgressBar bar;
        GenerationRun run(std::move(input), prompter, opener, isatty(STDERR_FILENO) ? &bar : nullptr);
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
    for (const FailedFile &failed : report.failures)
        printError(failed.reason.contains(failed.path) ? failed.reason
                                                       : failed.path + QLatin1String(": ") + failed.reason);
    return report.failures.isEmpty() ? ExitOk : ExitPartial;
}

} // namespace vtm::cli
