// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The generation run: turns a snapshot of a project into a gallery (index pages, picture
// pages, thumbnails, copied or converted originals) in the target folder. It knows no window:
// messages and questions go to a Prompter, progress to a GenerationObserver. The desktop
// program runs it on a worker thread (the prompter must then answer from that thread, e.g.
// through a blocking queued call) and cancels it from the window's thread; the command-line
// program runs it directly.

#include "designtemplate.h"
#include "galleryplan.h"
#include "pictureoutputs.h"
#include "pictureworkqueue.h"
#include "project/failure.h"
#include "project/pictureentry.h"
#include "project/prompter.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace vtm {

struct GenerationInput;
struct RunState;
struct ViewerPicture;
class OutputProducer;
class WebVideoProducer;

// How a front-end wants the run made, apart from the project.
struct RunOptions {
    QString programFolder; // the shipped designs and help lie below it
    // How much memory the pictures converted at once may take together (a single larger one
    // still runs, alone).
    int memoryBudgetMb = kDefaultMemoryBudgetMb;
    // Converts every picture again instead of keeping the ones the gallery's manifest proves
    // up to date.
    bool full = false;
    // External converters this run may start besides those the user confirmed in the settings.
    QStringList allowedConverters{};
    // Whether an unconfirmed converter is asked about (the window) or refused (no one to ask).
    bool askToConfirmConverter = true;
    // Whether a run that finds another at work on its gallery folder waits for it, or stops.
    bool waitForOtherRun = false;
};

// What the run reads: the plan made from the project, its pictures and the options. It is
// copied, so the project may change while the run goes on.
struct PlannedRun : RunOptions {
    GalleryPlan plan;
    QList<PictureEntry> pictures;
};

// Called on the run's own thread.
class GenerationObserver {
public:
    virtual ~GenerationObserver() = default;
    // Each value the progress bar takes, 0 to 100, in order (values may repeat).
    virtual void progressChanged(int percent) { (void)percent; }
    // Once per picture of the page pass, before its files are handled: the place to repaint
    // or to request a cancel, which then ends the run after this picture.
    virtual void pictureStarting(int index) { (void)index; }
    // The web video of picture `index` (a clip) is being made now; -1 when none is any more.
    virtual void clipEncoding(int index) { (void)index; }
};

struct GenerationReport {
    enum class Outcome {
        Completed,   // every page written; `failures` may still list files
        CheckFailed, // a check failed, a question ended the run or another run holds the folder;
                     // nothing was written
        Cancelled,   // stopped at a checkpoint; what was written so far stays
    };
    Outcome outcome = Outcome::CheckFailed;
    // Every file the run wrote, copied or handed to a converter (and that converter made), in
    // the order they were handled; never a file that failed, whose old copy would be stale.
    // Meant for the upload after a completed run.
    QStringList uploadList;
    int pageCount = 0;
    QString firstIndexPage;  // full path of the gallery's first index page
    QList<Failure> failures; // files the run could not write, copy or convert
    // Pictures used without their metadata, with the reason; their files were written.
    QList<Failure> warnings{};
};

class GenerationRun {
public:
    // The prompter and opener must outlive the run; the observer may be null.
    GenerationRun(PlannedRun input, Prompter &prompter, DocumentOpener &opener,
                  GenerationObserver *observer = nullptr);
    // The same, planned from a project's settings (planmaker.h).
    GenerationRun(const GenerationInput &input, Prompter &prompter, DocumentOpener &opener,
                  GenerationObserver *observer = nullptr);
    ~GenerationRun();
    GenerationRun(const GenerationRun &) = delete;
    GenerationRun &operator=(const GenerationRun &) = delete;

    // Checks, then writes the gallery. Call once.
    GenerationReport run();

    // Asks the run to stop at its next checkpoint (after each thumbnail, after the thumbnail
    // pass, after each picture of the page pass; also while it waits for external conversions
    // and clips' web videos at the end, a web video being made ending within a second).
    // Safe from any thread.
    void requestCancel() { m_cancel.store(true); }
    bool cancelRequested() const { return m_cancel.load(); }

private:
    bool checksPass(RunState &state);
    bool lockFolder(RunState &state);
    void prepareFolder(RunState &state);
    void copySharedImages(RunState &state);
    void copyViewerScript(RunState &state);
    void startPictureWork(RunState &state);
    bool thumbnailPass(RunState &state);
    bool pagePass(RunState &state);
    bool finishOutputs(RunState &state);
    void finish(RunState &state, bool finished);

    // Waits for the work on picture i; false when the run is cancelled meanwhile.
    bool awaitPicture(RunState &state, int index);
    OutputProducer &producerFor(const RunState &state, int index, OutputKind kind) const;
    void deliver(RunState &state, int index, OutputKind kind);
    void writePicturePage(RunState &state, int index, QSize original);
    // Tells the observer when another clip's web video is being made, or none any more.
    void noteClipEncoding();
    struct IndexPage;
    IndexPage indexPage(RunState &state, int page, QList<PictureValues> pictures, const QStringList &titles);
    void writeIndexPage(RunState &state, const IndexPage &index);
    ViewerPicture viewerPictureOf(RunState &state, int index, QSize original);
    void writePage(RunState &state, const QString &path, const std::function<QString()> &fill);
    void setProgress(int percent);

    PlannedRun m_input;
    Prompter &m_prompter;
    DocumentOpener &m_opener;
    GenerationObserver *m_observer;
    std::unique_ptr<OutputProducer> m_converter;
    std::unique_ptr<OutputProducer> m_copier;
    std::unique_ptr<OutputProducer> m_posters;
    std::unique_ptr<WebVideoProducer> m_webVideos;
    int m_pagesEnd = 100; // where the page pass ends on the bar; the web videos take the rest
    int m_clipShown = -1; // the clip the observer was last told is being made
    std::atomic<bool> m_cancel{false};
};

// The address offered when the external converter's program file is missing.
QString externalConverterProductPage();

} // namespace vtm
