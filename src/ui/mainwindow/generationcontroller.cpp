// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/generationcontroller.h"

#include "generator/planmaker.h"
#include "project/presentationcheck.h"
#include "project/programfolder.h"
#include "project/settingkeys.h"
#include "ui/mainwindow/mainwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

namespace vtm {

// Progress and the per-picture hook, from the worker to the window's thread.
class GenerationController::Observer : public GenerationObserver {
public:
    explicit Observer(GenerationController *controller) : m_controller(controller) {}
    // Called on the worker thread. The value is queued to the controller's thread, where widgets
    // may be touched, and dropped once the controller is closing.
    void progressChanged(int percent) override
    {
        QMetaObject::invokeMethod(
            m_controller,
            [c = m_controller, percent] {
                if (!c->m_closing)
                    c->m_progress.setValue(percent);
            },
            Qt::QueuedConnection);
    }
    void clipEncoding(int index) override
    {
        QMetaObject::invokeMethod(
            m_controller,
            [c = m_controller, index] {
                if (!c->m_closing)
                    c->showEncoding(index);
            },
            Qt::QueuedConnection);
    }
    // Unlike the other two hooks, this one runs directly on the worker thread, so m_pictureHook
    // must be callable from there.
    void pictureStarting(int index) override
    {
        if (m_controller->m_pictureHook)
            m_controller->m_pictureHook(index);
    }

private:
    GenerationController *m_controller;
};

// The run's messages are shown by the window's thread while the worker waits for the answer.
// Once the window goes away, every question is answered with Cancel and nothing is shown.
class GenerationController::WorkerPrompter : public Prompter {
public:
    WorkerPrompter(GenerationController *context, MainWindow *window) : m_context(context), m_window(window)
    {
    }
    void close() { m_closed = true; }
    void warning(const QString &text) override
    {
        call([this, text] { m_window->prompter().warning(text); });
    }
    void error(const QString &text) override
    {
        call([this, text] { m_window->prompter().error(text); });
    }
    void information(const QString &text) override
    {
        call([this, text] { m_window->prompter().information(text); });
    }
    Answer askYesNoCancel(const QString &text) override
    {
        Answer answer = Answer::Cancel;
        // answer is captured by reference; the blocking call keeps the worker waiting until the
        // window's thread has set it. If the prompter is closed, the lambda does nothing and
        // Cancel stands.
        call([this, text, &answer] { answer = m_window->prompter().askYesNoCancel(text); });
        return answer;
    }

private:
    template <typename F> void call(F f)
    {
        auto guarded = [this, f] {
            if (!m_closed)
                f();
        };
        // On the controller's own thread a blocking queued call would deadlock, so the function
        // runs directly there.
        if (QThread::currentThread() == m_context->thread())
            guarded();
        else
            QMetaObject::invokeMethod(m_context, guarded, Qt::BlockingQueuedConnection);
    }
    GenerationController *m_context;
    MainWindow *m_window;
    // Set by close. Once set, every pending or later call does nothing, so nothing reaches a
    // window that is going away.
    std::atomic<bool> m_closed{false};
};

class GenerationController::WorkerOpener : public DocumentOpener {
public:
    WorkerOpener(GenerationController *context, MainWindow *window) : m_context(context), m_window(window) {}
    void close() { m_closed = true; }
    void openDocument(const QString &pathOrUrl) override
    {
        // Posted to the controller, which outlives the run, so no event is left for a closed window.
        QMetaObject::invokeMethod(
            m_context,
            [this, pathOrUrl] {
                if (!m_closed)
                    m_window->opener().openDocument(pathOrUrl);
            },
            Qt::QueuedConnection);
    }

private:
    GenerationController *m_context;
    MainWindow *m_window;
    std::atomic<bool> m_closed{false};
};

GenerationController::GenerationController(MainWindow &window) : QObject(&window), m_window(window)
{
    // The progress bar is laid over the window's placeholder.
    m_progress.createOver(m_window.progressPlaceholder());
    // The default completion message; setCompletedHandler can replace it.
    m_completed = [this](const GenerationReport &report) {
        m_window.prompter().information(completedMessage(report));
    };
    connect(m_window.createButton(), &QPushButton::clicked, this, &GenerationController::onCreateClicked);
}

GenerationController::~GenerationController()
{
    // m_thread is set only while a run exists; without one there is nothing to stop.
    if (m_thread) {
        // The window is being taken apart around us: the run's end and progress must not reach it.
        m_closing = true;
        m_run->requestCancel();
        m_prompter->close();
        m_opener->close();
        // The worker may wait for an answer from this thread: let it have its Cancel.
        while (!m_thread->wait(10))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        delete m_thread;
    }
}

QString GenerationController::completedMessage(const GenerationReport &report)
{
    // Each warning's reason follows after a blank line. Failures add a heading and their list only
    // when there are any.
    QString text = QStringLiteral("Die Galerie wurde erstellt. Ihre erste Übersichtsseite ist \"%1\".")
                       .arg(report.firstIndexPage);
    // Pictures used without their metadata were still published; the user learns why.
    for (const Failure &warned : report.warnings)
        text += QStringLiteral("\n\n") + warned.reason;
    if (report.failures.isEmpty())
        return text;
    // The run went on past these files; the user should still learn which ones are missing.
    return text + QStringLiteral("\n\nFolgende Dateien konnten nicht erstellt werden:") +
           failureList(report.failures);
}

void GenerationController::setCompletedHandler(CompletedHandler handler)
{
    m_completed = std::move(handler);
}

void GenerationController::onCreateClicked()
{
    // While a run exists, the button means "Abbrechen": a second click cancels instead of starting
    // another run.
    if (m_thread) {
        // The run stops at its next checkpoint; the window resets when it has ended.
        m_window.project().GenerationRunning = false;
        m_run->requestCancel();
        return;
    }
    // A failed presentation check shows its message and starts nothing.
    if (!presentationCheckPasses(m_window.project().Settings)) {
        m_window.prompter().error(presentationCheckMessage());
        return;
    }
    start();
}

void GenerationController::start()
{
    Project &project = m_window.project();
    project.GenerationRunning = true;
    m_window.createButton()->setText(QStringLiteral("Abbrechen"));
    m_window.setGenerationControlsEnabled(false);

    RunOptions options;
    options.programFolder = programFolder();
    options.full = m_window.fullRebuildBox()->isChecked();
    GenerationInput input = makeGenerationInput(m_window.document(), std::move(options));
    // File names are kept in input order before the input moves into the run, so showEncoding can
    // turn a clip index into a name.
    m_runFiles.clear();
    for (const PictureEntry &picture : input.pictures)
        m_runFiles << picture.FileName;
    // The run refers to the observer, prompter and opener, so they are created before it and kept
    // as members until the next start replaces them.
    m_observer = std::make_unique<Observer>(this);
    m_prompter = std::make_unique<WorkerPrompter>(this, &m_window);
    m_opener = std::make_unique<WorkerOpener>(this, &m_window);
    m_run = std::make_unique<GenerationRun>(std::move(input), *m_prompter, *m_opener, m_observer.get());
    // The worker writes m_report; finish reads it only after the thread has ended.
    m_thread = QThread::create([this] { m_report = m_run->run(); });
    m_thread->setObjectName(QStringLiteral("generation"));
    // Queued, so finish runs on the controller's thread, not the worker's.
    connect(m_thread, &QThread::finished, this, &GenerationController::finish, Qt::QueuedConnection);
    Q_EMIT runStarted();
    m_thread->start();
}

void GenerationController::finish()
{
    // Returns if there is no run or if the controller is closing, because then the destructor
    // waits for and deletes the thread.
    if (!m_thread || m_closing)
        return;
    // Waits until the thread has fully ended before deleting it.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_run.reset();
    // Moves the report out and empties the member for the next run.
    const GenerationReport report = std::move(m_report);
    m_report = {};

    const bool completed = report.outcome == GenerationReport::Outcome::Completed;
    if (completed) {
        m_window.fullRebuildBox()->setChecked(false); // a choice for one run
        m_progress.setValue(100);
        m_uploadList = report.uploadList;
    }
    // The window is back in its idle state before runFinished is emitted and before the completion
    // message appears.
    endOfRunReset();
    Q_EMIT runFinished(report.outcome);
    if (completed && m_completed)
        m_completed(report);
    endOfRunReset();
    focusEmptyNameField();
}

void GenerationController::showEncoding(int index)
{
    // Any index out of range, such as the -1 from endOfRunReset, clears the status bar.
    if (index >= 0 && index < m_runFiles.size())
        m_window.statusBar()->showMessage(
            QStringLiteral("Video wird umgewandelt: %1").arg(m_runFiles[index]));
    else
        m_window.statusBar()->clearMessage();
}

void GenerationController::endOfRunReset()
{
    showEncoding(-1);
    m_progress.setValue(0);
    m_window.setGenerationControlsEnabled(true);
    m_window.createButton()->setText(QStringLiteral("Galerie erstellen"));
    m_window.project().GenerationRunning = false;
}

void GenerationController::focusEmptyNameField()
{
    // Checks the base name first, then the thumbnail prefix, and focuses the first empty field
    // found by object name. If both are filled or not found, focus stays where it is.
    for (const QString &name :
         {widgetName(&ProjectSettings::txtBaseName), widgetName(&ProjectSettings::txtTNPrefix)}) {
        auto *field = m_window.findChild<QLineEdit *>(name);
        if (field && field->text().isEmpty()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace vtm
