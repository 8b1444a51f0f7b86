// SPDX-License-Identifier: GPL-3.0-or-later
#include "generationrun.h"

#include "filehelpers.h"
#include "fileops.h"
#include "generationchecks.h"
#include "htmltext.h"
#include "outputplanning.h"
#include "outputproducers.h"
#include "pagevalues.h"
#include "picturepage.h"
#include "picturevalues.h"
#include "runstate.h"
#include "viewerdata.h"
#include "webvideoproducer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace vtm {

// Every producer is made once per run, with the converter and web video producers built from the
// plan. producerFor later picks one of them for each output.
GenerationRun::GenerationRun(PlannedRun input, Prompter &prompter, DocumentOpener &opener,
                             GenerationObserver *observer)
    : m_input(std::move(input)), m_prompter(prompter), m_opener(opener), m_observer(observer),
      m_converter(makeConverterProducer(m_input.plan)), m_copier(makeCopyProducer()),
      m_posters(makePosterProducer()), m_webVideos(std::make_unique<WebVideoProducer>(m_input.plan))
{
}

GenerationRun::~GenerationRun() = default;

// The observer may be null; progress is then simply not shown.
void GenerationRun::setProgress(int percent)
{
    if (m_observer)
        m_observer->progressChanged(percent);
}

// The passes after the setup steps are chained with &&, so a false result skips the rest. finish
// runs either way, so the manifest is saved and pending part files are removed. If the checks or
// the lock fail, nothing has been written.
GenerationReport GenerationRun::run()
{
    RunState state(m_input);
    if (!checksPass(state) || !lockFolder(state))
        return state.report;
    prepareFolder(state);
    copySharedImages(state);
    copyViewerScript(state);
    startPictureWork(state);
    const bool finished = thumbnailPass(state) && pagePass(state) && finishOutputs(state);
    finish(state, finished);
    return state.report;
}

bool GenerationRun::checksPass(RunState &state)
{
    // state.design is filled by the checks. Names are assigned only after they pass, since the
    // layout and picture list are then known to be usable.
    if (!generationChecksPass(m_input, m_prompter, m_opener, &state.design))
        return false;
    state.names = assignOutputNames(state.layout, state.plan.sharedImages(), m_input.pictures);
    state.report.pageCount = state.layout.pageCount;
    state.report.firstIndexPage = state.layout.indexPagePath(1);
    return true;
}

// Before anything is written: another run at work in the folder would have its part files
// taken for leftovers.
bool GenerationRun::lockFolder(RunState &state)
{
    // The lock lives in state, so the run holds it until state goes away at the end of run().
    state.lock = std::make_unique<GalleryLock>(state.layout.saveDir);
    switch (state.lock->take(m_input.waitForOtherRun, m_cancel)) {
    case GalleryLock::Result::Taken:
    case GalleryLock::Result::Unavailable:
        break;
    case GalleryLock::Result::Busy:
        // A wait for another run that ends by cancel reports Cancelled without a warning. A busy
        // folder found without waiting shows the busy message.
        if (cancelRequested()) {
            state.report.outcome = GenerationReport::Outcome::Cancelled;
        } else {
            m_prompter.warning(GalleryLock::busyMessage(state.layout.saveDir));
        }
        return false;
    }
    // A full run starts from an empty manifest, so no output is kept. Otherwise the manifest left
    // by the last run decides what can stay.
    state.manifest =
        m_input.full ? GalleryManifest(state.layout.saveDir) : GalleryManifest::load(state.layout.saveDir);
    return true;
}

void GenerationRun::prepareFolder(RunState &state)
{
    const QString folder = state.layout.pictureFolder;
    // If the picture folder cannot be created, that is recorded and the run goes on.
    if (state.layout.ownFolder && !folderExists(folder) && !QDir().mkpath(folder))
        state.fail(folder, QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
    // A run that was killed leaves its part files behind; no later run would ever reach them.
    removePartialFiles(state.layout.saveDir);
    // The picture folder is cleaned separately only when it is a folder of its own.
    if (state.layout.ownFolder)
        removePartialFiles(folder);
}

void GenerationRun::copySharedImages(RunState &state)
{
    // Each shared image goes into the picture folder under its own file name. A failed copy is
    // recorded against its target, and the remaining images are still copied.
    for (const SharedImage &image : state.plan.sharedImages()) {
        const QString target = state.layout.pictureFolderPath(fileNamePart(image.path));
        QString error;
        if (copyReplacing(image.path, target, &error))
            state.list(target);
        else
            state.fail(target, error);
    }
}

void GenerationRun::copyViewerScript(RunState &state)
{
    // The choice is made from the plan and the template text, and pagePass later uses it to decide
    // whether index pages are held back.
    state.viewer = viewerWanted(state.plan, state.design.text);
    if (!state.viewer)
        return;
    const QString source = viewerScriptSource(m_input.programFolder);
    const QString target = state.layout.pictureFolderPath(kViewerScriptName);
    QFile file(source);
    QString error;
    // Both an unreadable source and a failed write end in a single fail call against the target
    // path.
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(source);
    else if (writeWholeFile(target, file.readAll(), &error))
        state.list(target);
    if (!error.isEmpty())
        state.fail(target, error);
}

void GenerationRun::startPictureWork(RunState &state)
{
    // A work queue is made only when some output needs a worker. A null state.work therefore means
    // no picture is decoded, and later code checks it before reading any result.
    PictureWorkPlan work = planPictureWork(state, {*m_converter, *m_copier, *m_posters, *m_webVideos});
    if (work.needed)
        state.work = std::make_unique<PictureWorkQueue>(std::move(work.tasks), m_input.memoryBudgetMb);
    // Web videos are started even when there is no queue.
    m_webVideos->start();
    // Encoding clips takes longer than all the rest; the bar gives it its second half.
    m_pagesEnd = m_webVideos->encoding() ? 50 : 100;
}

OutputProducer &GenerationRun::producerFor(const RunState &state, int i, OutputKind kind) const
{
    // Order of choice: a web video always goes to its producer, any other output of a clip to the
    // posters, a copy to the copier unless originals are converted, and everything else to the
    // converter.
    if (kind == OutputKind::WebVideo)
        return *m_webVideos;
    if (OutputLayout::isClip(state.names[i]))
        return *m_posters;
    return jpegKindOf(kind) == OutputKind::Copy && !state.layout.convertedOriginals ? *m_copier
                                                                                    : *m_converter;
}

void GenerationRun::deliver(RunState &state, int i, OutputKind kind)
{
    // An empty target means this output is not made for this picture.
    if (!state.outputs[std::size_t(i)][kind].target.isEmpty())
        producerFor(state, i, kind).deliver(state, i, kind);
}

bool GenerationRun::thumbnailPass(RunState &state)
{
    const int count = static_cast<int>(m_input.pictures.size());
    constexpr OutputKind kinds[] = {OutputKind::Thumbnail,       OutputKind::ThumbnailAvif,
                                    OutputKind::ThumbnailWebp,   OutputKind::Thumbnail2x,
                                    OutputKind::Thumbnail2xAvif, OutputKind::Thumbnail2xWebp};
    // With thumbnails off the loop does nothing and the bar goes straight to 20.
    for (int i = 0; state.layout.thumbnails && i < count; ++i) {
        // The queue is waited on only if at least one of the six thumbnail outputs needs its
        // worker.
        const bool needsWorker = std::any_of(std::begin(kinds), std::end(kinds), [&](OutputKind kind) {
            return producerFor(state, i, kind).needsWorker(state, i, kind);
        });
        if (needsWorker && !awaitPicture(state, i))
            return false;
        for (const OutputKind kind : kinds)
            deliver(state, i, kind);
        // Thumbnails take the bar from 0 to 20 as 20*i/(count-1). With 5 pictures, i = 2 gives 10.
        // A single picture stays at 0, which avoids dividing by zero.
        setProgress(count == 1 ? 0 : roundHalfEven(20.0 * i / (count - 1)));
        if (cancelRequested())
            return false;
    }
    // Also catches a cancel when the loop never ran.
    if (cancelRequested())
        return false;
    setProgress(20);
    return true;
}

bool GenerationRun::awaitPicture(RunState &state, int i)
{
    // Other pictures may run ahead of this one: a cancel is answered while it is not done.
    while (state.work && !state.work->waitFor(i, std::chrono::milliseconds(0))) {
        if (cancelRequested())
            return false;
        state.work->waitFor(i, std::chrono::milliseconds(100));
    }
    return true;
}

namespace {

// A page offers a format only where its files are there: a browser that picks a source whose
// file is missing shows no picture at all instead of falling back to the JPEG.
OfferedFormats offeredFormats(const RunState &state, int i, QSize original)
{
    // Starts from what the plan offers for this name and size, then removes the formats whose
    // files failed.
    OfferedFormats offered = offeredFormats(state.plan, state.names[i], original);
    const PictureOutputs &outputs = state.outputs[std::size_t(i)];
    // A format is dropped when its file for any of the listed JPEG kinds was planned and has
    // failed. An output that was never planned does not drop it.
    const auto drop = [&](QList<ExtraFormat> &formats, std::initializer_list<OutputKind> jpegs) {
        formats.removeIf([&](ExtraFormat format) {
            return std::any_of(jpegs.begin(), jpegs.end(), [&](OutputKind jpeg) {
                const QString &target = outputs[extraKind(jpeg, format)].target;
                return !target.isEmpty() && state.failed(target);
            });
        });
    };
    drop(offered.thumbnail, {OutputKind::Thumbnail, OutputKind::Thumbnail2x});
    drop(offered.copy, {OutputKind::Copy});
    // A larger copy is offered only with every file of it that the page names.
    for (std::size_t n = 0; n < kScreenCopyKinds.size(); ++n) {
        const OutputKind jpeg = kScreenCopyKinds[n];
        const auto missing = [&](OutputKind kind) {
            const QString &target = outputs[kind].target;
            return target.isEmpty() || state.failed(target);
        };
        // Here, unlike in drop, an unplanned file also counts as missing. A factor stays only when
        // its JPEG and the file for every offered copy format were planned and none of them
        // failed.
        const bool whole =
            !missing(jpeg) && std::none_of(offered.copy.cbegin(), offered.copy.cend(),
                                           [&](ExtraFormat f) { return missing(extraKind(jpeg, f)); });
        if (!whole)
            offered.screenFactors.removeAll(OutputLayout::kScreenFactors[n]);
    }
    return offered;
}

double clipSeconds(const RunState &state, int i)
{
    // Without a queue no clip length is known, so 0 is given.
    return state.work ? state.result(i).clipSeconds : 0;
}

} // namespace

// An index page held back for the viewer: its number, its finished table parts, and the values for
// newer templates. The viewer elements are added to these values later.
struct GenerationRun::IndexPage {
    int page = 1;
    IndexPageParts parts;
    NewerPageValues newer;
};

bool GenerationRun::pagePass(RunState &state)
{
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    state.table = std::make_unique<IndexTableBuilder>(state.plan);
    // With the viewer every index page holds every picture, so the pages wait for the last one.
    QList<IndexPage> waiting;
    QList<ViewerPicture> viewerPictures;
    for (int page = 1; page <= l.pageCount; ++page) {
        state.table->beginPage(page);
        // A page holds pictures first up to, but not including, last. With 12 per page and 30
        // pictures, page 3 holds 24 to 29.
        const int first = (page - 1) * l.perPage;
        const int last = qMin(count, page * l.perPage);
        QList<PictureValues> pictures;
        QStringList titles;
        for (int i = first; i < last; ++i) {
            if (!awaitPicture(state, i))
                return false;
            if (m_observer)
                m_observer->pictureStarting(i);
            // Copies and the web video are delivered before the picture page, because that page
            // may show the size of its file.
            for (const OutputKind kind : kCopyKinds)
                deliver(state, i, kind);
            deliver(state, i, OutputKind::WebVideo);
            state.table->openCell();
            QSize original(0, 0);
            // Without a queue the size stays 0x0, which means unknown.
            if (state.work)
                original = state.result(i).sourceSize;
            if (l.picturePages)
                writePicturePage(state, i, original);
            if (state.work) {
                const PictureResult &result = state.result(i);
                // A failed conversion is reported with its file already.
                if (original.isEmpty() && !l.thumbnails && result.conversion.error.isEmpty())
                    state.fail(state.source(i), result.readError);
            }
            const QSize opened = openedSize(state.plan, state.names[i], original);
            state.table->completeCell(i, m_input.pictures[i], state.names[i], original, opened);
            pictures << pictureValues(state.plan, m_input.pictures[i], state.names[i], i, i - first, original,
                                      PageKind::Index, offeredFormats(state, i, original),
                                      clipSeconds(state, i));
            titles << m_input.pictures[i].FileTitle;
            if (state.viewer)
                viewerPictures << viewerPictureOf(state, i, original);
            // Pages take the bar from 20 to m_pagesEnd. With 10 pictures and an end of 100, i = 5
            // gives 20 + 80*5/10 = 60.
            setProgress(roundHalfEven(20.0 + (m_pagesEnd - 20.0) * i / count));
            noteClipEncoding(); // made beside the pages
            if (cancelRequested())
                return false;
        }
        // With the viewer, pages are only held here; they are written after the viewer data below.
        IndexPage index = indexPage(state, page, std::move(pictures), titles);
        if (state.viewer)
            waiting << std::move(index);
        else
            writeIndexPage(state, index);
    }
    if (state.viewer) {
        const QString data = state.layout.pictureFolderPath(kViewerDataName);
        QString error;
        // The viewer data is written once, from every picture, before the waiting index pages.
        if (writeWholeFile(data, viewerData(state.plan, viewerPictures).toUtf8(), &error))
            state.list(data);
        else
            state.fail(data, error);
        const QString viewer = viewerElements(state.plan);
        for (IndexPage &index : waiting) {
            index.newer.viewer = viewer;
            writeIndexPage(state, index);
        }
    }
    return true;
}

ViewerPicture GenerationRun::viewerPictureOf(RunState &state, int i, QSize original)
{
    const OutputLayout &l = state.layout;
    const PictureEntry &picture = m_input.pictures[i];
    QString description = picture.FileDesc;
    // <SIZE> becomes the size of the original-name file in kilobytes, or nothing when that file is
    // not there.
    if (description.contains(QLatin1String("<SIZE>"))) {
        const QFileInfo file(l.pictureFolderPath(l.originalName(state.names[i])));
        description.replace(QLatin1String("<SIZE>"),
                            file.isFile() ? kilobyteText(file.size(), state.locale) : QString());
    }
    return viewerPicture(state.plan, picture, state.names[i], original, description,
                         offeredFormats(state, i, original));
}

void GenerationRun::writePicturePage(RunState &state, int i, QSize original)
{
    const GalleryPlan &plan = state.plan;
    const OutputLayout &l = state.layout;
    const PictureEntry &picture = m_input.pictures[i];
    const QString &name = state.names[i];
    const QString shownPath = l.pictureFolderPath(l.originalName(name));
    const QString path = l.pictureFolderPath(OutputLayout::pageName(name));
    // The page tells the size of the file it shows, so that file has to be written.
    const OutputKind shownKind = OutputLayout::isClip(name) ? OutputKind::WebVideo : OutputKind::Copy;
    // The wait happens only when the description shows the size and the shown file has not failed;
    // the wait itself is given the cancel flag.
    if (picture.FileDesc.contains(QLatin1String("<SIZE>")) && !state.failed(shownPath))
        producerFor(state, i, shownKind).awaitWritten(state, shownPath, m_cancel);
    const QFileInfo shown(shownPath);
    // bytes stays empty when the file is absent, so the page shows no size.
    std::optional<qint64> bytes;
    if (shown.isFile())
        bytes = shown.size();
    const PicturePageParts parts =
        buildPicturePage(plan, m_input.pictures, state.names, i, bytes, state.locale);
    NewerPageValues newer = newerPageValues(plan, false);
    const NavigationLinks links = navigationLinks(plan, state.names, i);
    newer.previousLink = links.previous;
    newer.nextLink = links.next;
    newer.indexLink = links.index;
    // i % perPage gives the picture's position on its index page.
    newer.picture = pictureValues(plan, picture, name, i, i % l.perPage, original, PageKind::Picture,
                                  offeredFormats(state, i, original), clipSeconds(state, i));
    newer.socialMeta = socialMetaLines(
        plan,
        {picture.FileTitle.trimmed().isEmpty() ? picture.FileName : picture.FileTitle, picture.FileDesc,
         l.folderPrefix + l.originalName(name), l.folderPrefix + OutputLayout::pageName(name), true},
        PageKind::Picture);
    writePage(state, path,
              [&] { return fillPicturePage(state.design.text, pageValues(plan, false), parts, newer); });
}

GenerationRun::IndexPage GenerationRun::indexPage(RunState &state, int page, QList<PictureValues> pictures,
                                                  const QStringList &titles)
{
    const GalleryPlan &plan = state.plan;
    const OutputLayout &l = state.layout;
    IndexPage index{page, state.table->completePage(), newerPageValues(plan, true)};
    NewerPageValues &newer = index.newer;
    newer.pictures = std::move(pictures);
    // The first picture of the page is the preview: the original when there are no thumbnails,
    // otherwise the 2x thumbnail if made, else the plain thumbnail.
    const QString firstName = state.names[(page - 1) * l.perPage];
    const QString preview = !l.thumbnails    ? l.originalName(firstName)
                            : l.thumbnails2x ? l.thumbnail2xName(firstName)
                                             : l.thumbnailName(firstName);
    newer.socialMeta = socialMetaLines(
        plan,
        {plan.page.title, titles.join(QStringLiteral(", ")), l.folderPrefix + preview, l.indexPageName(page)},
        PageKind::Index);
    return index;
}

void GenerationRun::writeIndexPage(RunState &state, const IndexPage &index)
{
    const GalleryPlan &plan = state.plan;
    const OutputLayout &l = state.layout;
    const auto fill = [&] {
        return fillIndexPage(state.design.text, pageValues(plan, true), index.parts, index.newer);
    };
    writePage(state, l.indexPagePath(index.page), fill);
    // The folder's own address shows the first page: a copy, not a redirect, costs the visitor
    // no second round trip and works without script.
    const QString entry = entryPageName(l, state.names);
    // The entry copy is written only with the viewer, only for page 1, and only when entryPageName
    // gives a name.
    if (!state.viewer || index.page != 1 || entry.isEmpty())
        return;
    writePage(state, l.saveDir + QLatin1Char('/') + entry, fill);
}

void GenerationRun::writePage(RunState &state, const QString &path, const std::function<QString()> &fill)
{
    QString error;
    // fill runs inside the try, so a page over the size limit or a failed allocation while
    // building it is recorded as a failed file and the run goes on.
    try {
        const QString text = fill();
        // Each page ends with CRLF and is encoded in the template's own encoding.
        if (writeWholeFile(path, encodePage(text + QLatin1String("\r\n"), state.design.encoding), &error)) {
            state.list(path);
            return;
        }
    } catch (const PageTooLarge &) {
        error = QStringLiteral("Die Seite \"%1\" würde grösser als %2 MB und wird nicht geschrieben. Die "
                               "Designvorlage oder die Texte des Projekts enthalten zu viele Platzhalter.")
                    .arg(path)
                    .arg(kMaxPageCharacters / (1024 * 1024));
    } catch (const std::bad_alloc &) {
        error = QStringLiteral("Für die Seite \"%1\" reicht der Arbeitsspeicher nicht.").arg(path);
    }
    state.fail(path, error);
}

bool GenerationRun::finishOutputs(RunState &state)
{
    // The converter finishes before the copier. A false result from either returns before the web
    // videos are awaited.
    if (!m_converter->finish(state, m_cancel) || !m_copier->finish(state, m_cancel))
        return false;
    // The clips' web videos, each on the bar by its length.
    while (m_webVideos->encoding() && !m_webVideos->waitForAll(100)) {
        // A cancel ends the wait; finish on the producer then has the last word.
        if (cancelRequested())
            break;
        noteClipEncoding();
        setProgress(roundHalfEven(m_pagesEnd + (100.0 - m_pagesEnd) * m_webVideos->progress()));
    }
    noteClipEncoding();
    return m_webVideos->finish(state, m_cancel);
}

void GenerationRun::noteClipEncoding()
{
    // The observer hears only when the current clip changes.
    const int current = m_webVideos->current();
    if (current != m_clipShown && m_observer)
        m_observer->clipEncoding(current);
    m_clipShown = current;
}

void GenerationRun::finish(RunState &state, bool finished)
{
    // Workers and encoders are stopped before the part files are removed.
    if (state.work)
        state.work->stop();
    m_webVideos->stop();
    // Files the workers made ahead of a cancel never reach their names.
    for (const PictureOutputs &outputs : state.outputs) {
        for (const OutputKind kind : kOutputKinds) {
            if (const std::optional<Pending> &pending = outputs[kind].pending)
                QFile::remove(pending->partial);
        }
    }
    // Also after a cancel: what was made so far need not be made again.
    QString error;
    // The manifest is saved only when it changed. A failed save is recorded against the manifest's
    // own path.
    if (state.manifest.changed() && !state.manifest.save(&error))
        state.fail(QDir(state.layout.saveDir).filePath(GalleryManifest::fileName()), error);
    if (finished) {
        state.report.outcome = GenerationReport::Outcome::Completed;
        setProgress(100);
    } else {
        state.report.outcome = GenerationReport::Outcome::Cancelled;
    }
}

} // namespace vtm
