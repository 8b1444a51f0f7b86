// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "generator/generationrun.h"
#include "ui/widgets/progressbar.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace vtm {

class MainWindow;

// The button "cmdCreateGal": runs the generation engine on a worker thread on a copy of the
// project, so that the window repaints and its menus answer while the gallery is written. A
// second click asks the run to stop at its next checkpoint.
class GenerationController : public QObject {
    Q_OBJECT
public:
    explicit GenerationController(MainWindow &window);
    // Stops a running generation at its next checkpoint and waits for it.
    ~GenerationController() override;

    // The click on the button: starts a run, or asks the running one to stop.
    void onCreateClicked();
    bool isRunning() const { return m_thread != nullptr; }

    // What follows a completed run (the follow-up dialog). By default a plain message that names
    // the gallery's first index page.
    using CompletedHandler = std::function<void(const GenerationReport &report)>;
    void setCompletedHandler(CompletedHandler handler);

    // The files of the last completed run ("lstUpload").
    const QStringList &uploadList() const { return m_uploadList; }
    ProgressBar &progressBar() { return m_progress; }

    // Called on the worker thread before each picture of the page pass. For tests that need the
    // run held at a known place.
    void setPictureHook(std::function<void(int index)> hook) { m_pictureHook = std::move(hook); }

    static QString completedMessage(const GenerationReport &report);

Q_SIGNALS:
    void runStarted();
    void runFinished(vtm::GenerationReport::Outcome outcome);

private:
    class Observer;
    class WorkerPrompter;
    class WorkerOpener;

    void start();
    void finish();
    void endOfRunReset();
    // The status line names the clip whose web video is being made; -1 clears it.
    void showEncoding(int index);
    void focusEmptyNameField();

    MainWindow &m_window;
    ProgressBar m_progress;
    QStringList m_uploadList;
    QStringList m_runFiles; // the pictures of the run going on, by their file names
    CompletedHandler m_completed;
    std::function<void(int)> m_pictureHook;

    QThread *m_thread = nullptr;
    bool m_closing = false; // set while the window takes the controller down
    std::unique_ptr<Observer> m_observer;
    std::unique_ptr<WorkerPrompter> m_prompter;
    std::unique_ptr<WorkerOpener> m_opener;
    std::unique_ptr<GenerationRun> m_run;
    GenerationReport m_report;
};

} // namespace vtm
