#include "generationrun.h"

#include "designtemplate.h"
#include "filehelpers.h"
#include "fileops.h"
#include "generationchecks.h"
#include "htmltext.h"
#include "imaging/externalconverter.h"
#include "imaging/sizes.h"
#include "indextable.h"
#include "linktarget.h"
#include "outputlayout.h"
#include "picturepage.h"
#include "pictureworkqueue.h"
#include "project/colour.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace vtm {

namespace {

constexpr int kExternalWaitMsecs = 10 * 60 * 1000;

enum Converter { Internal = 0, External = 1, NoConverter = 2 };

// A file a worker writes under a partial name, moved into place when the run reaches it.
struct Pending {
    QString partial;
    QString target;
};

} // namespace

struct GenerationRun::State {
    DecodedText design;
    OutputLayout layout;
    QStringList names;
    QString fragment;
    QLocale locale = QLocale::system();
    GenerationReport report;
    std::vector<std::optional<Pending>> thumbnails;
    std::vector<std::optional<Pending>> originals;
    std::unique_ptr<PictureWorkQueue> work;
    std::unique_ptr<ExternalConverter> external;
    std::unique_ptr<IndexTableBuilder> table;

    void fail(const QString &path, const QString &reason) { report.failures.append({path, reason}); }
};

GenerationRun::GenerationRun(GenerationInput input, Prompter &prompter, DocumentOpener &opener,
                             GenerationObserver *observer)
    : m_input(std::move(input)), m_prompter(prompter), m_opener(opener), m_observer(observer)
{
}

GenerationRun::~GenerationRun() = default;

void GenerationRun::setProgress(int percent)
{
    if (m_observer)
        m_observer->progressChanged(percent);
}

GenerationReport GenerationRun::run()
{
    State state;
    if (!checksPass(state))
        return state.report;
    prepareFolder(state);
    copySharedImages(state);
    state.fragment = linkTargetFragment(m_input.settings);
    startPictureWork(state);
    const bool finished = thumbnailPass(state) && pagePass(state) && awaitExternalConversions(state);
    finish(state, finished);
    return state.report;
}

void GenerationRun::finish(State &state, bool finished)
{
    if (state.work)
        state.work->stop();
    // Files the workers made ahead of a cancel never reach their names.
    for (const auto *list : {&state.thumbnails, &state.originals}) {
        for (const auto &pending : *list) {
            if (pending)
                QFile::remove(pending->partial);
        }
    }
    if (finished) {
        state.report.outcome = GenerationReport::Outcome::Completed;
        setProgress(100);
    } else {
        state.report.outcome = GenerationReport::Outcome::Cancelled;
    }
}

bool GenerationRun::checksPass(State &state)
{
    if (!generationChecksPass(m_input, m_prompter, m_opener, &state.design))
        return false;
    const ProjectSettings &s = m_input.settings;
    state.layout = makeOutputLayout(s, static_cast<int>(m_input.pictures.size()));
    state.names = assignOutputNames(state.layout, s, m_input.pictures);
    state.report.pageCount = state.layout.pageCount;
    state.report.firstIndexPage = state.layout.indexPagePath(1);
    return true;
}

void GenerationRun::prepareFolder(State &state)
{
    const QString folder = state.layout.pictureFolder;
    if (state.layout.ownFolder && !folderExists(folder) && !QDir().mkpath(folder))
        state.fail(folder, QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
}

void GenerationRun::copySharedImages(State &state)
{
    const ProjectSettings &s = m_input.settings;
    QStringList sources;
    if (s.optBG == 1 && !s.BGfx.isEmpty())
        sources << s.BGfx;
    if (s.chkBtnPrev == 1)
        sources << s.txtBtnPrev;
    if (s.chkBtnNext == 1)
        sources << s.txtBtnNext;
    if (s.chkBtnIdx == 1)
        sources << s.txtBtnIdx;
    for (const QString &source : sources) {
        const QString target = state.layout.pictureFolderPath(fileNamePart(source));
        state.report.uploadList << target;
        QString error;
        if (!copyReplacing(source, target, &error))
            state.fail(target, error);
    }
}

void GenerationRun::startPictureWork(State &state)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    const bool internal = s.optGFXConverter == Internal;
    const bool sizeNeeded =
        !l.thumbnails || l.popupWindows || (l.thumbnails && s.optGFXConverter == External && s.optSize == 1);
    state.thumbnails.resize(count);
    state.originals.resize(count);

    std::vector<PictureTask> tasks(count);
    bool anyWork = false;
    for (int i = 0; i < count; ++i) {
        PictureTask &task = tasks[i];
        task.source = m_input.pictures[i].fullPath();
        if (l.thumbnails && internal) {
            const QString target = l.pictureFolderPath(l.thumbnailName(state.names[i]));
            state.thumbnails[i] = Pending{partialPath(target, i), target};
            task.targets.push_back({state.thumbnails[i]->partial,
                                    [s](QSize source) { return thumbnailSize(s, source); },
                                    thumbnailQuality(s)});
        }
        if (!l.thumbnailsOnly) {
            const QString target = l.pictureFolderPath(l.originalName(state.names[i]));
            if (l.convertedOriginals && internal) {
                state.originals[i] = Pending{partialPath(target, i), target};
                if (s.chkWriteAuthor == 1)
                    task.authorshipTarget = static_cast<int>(task.targets.size());
                task.targets.push_back({state.originals[i]->partial,
                                        [s](QSize source) { return convertedOriginalSize(s, source); },
                                        convertedOriginalQuality(s)});
            } else if (!l.convertedOriginals && !samePath(task.source, target)) {
                state.originals[i] = Pending{partialPath(target, i), target};
                task.copyTarget = state.originals[i]->partial;
                task.removeGps = s.chkRemoveGPS == 1;
            } else if (!l.convertedOriginals) {
                task.gpsInPlace = s.chkRemoveGPS == 1;
            }
        }
        anyWork =
            anyWork || sizeNeeded || !task.targets.empty() || !task.copyTarget.isEmpty() || task.gpsInPlace;
    }
    if (anyWork)
        state.work = std::make_unique<PictureWorkQueue>(std::move(tasks));
    if (s.optGFXConverter == External)
        state.external = std::make_unique<ExternalConverter>(s.txtIrfanView);
}

bool GenerationRun::thumbnailPass(State &state)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    if (l.thumbnails) {
        for (int i = 0; i < count; ++i) {
            const QString target = l.pictureFolderPath(l.thumbnailName(state.names[i]));
            state.report.uploadList << target;
            if (s.optGFXConverter == Internal) {
                const PictureResult &result = state.work->result(i);
                const Pending pending = *state.thumbnails[i];
                state.thumbnails[i].reset();
                const ConversionReport &conversion = result.conversion;
                const qsizetype failed = conversion.failedTargets.indexOf(pending.partial);
                QString error;
                if (!conversion.decoded)
                    state.fail(target, conversion.error);
                else if (failed >= 0)
                    state.fail(target,
                               conversion.targetErrors.value(failed).replace(pending.partial, target));
                else if (!moveReplacing(pending.partial, target, &error))
                    state.fail(target, error);
            } else if (s.optGFXConverter == External) {
                const QString source = m_input.pictures[i].fullPath();
                const QSize size = s.optSize == 1 ? state.work->result(i).sourceSize : QSize();
                QString error;
                if (!state.external->start(externalThumbnailArguments(s, source, target, size), target,
                                           &error))
                    state.fail(target, error);
            }
            setProgress(count == 1 ? 0 : roundHalfEven(20.0 * i / (count - 1)));
            if (cancelRequested())
                return false;
        }
    }
    if (cancelRequested())
        return false;
    setProgress(20);
    return true;
}

void GenerationRun::handleOriginal(State &state, int i)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    if (l.thumbnailsOnly)
        return;
    const QString target = l.pictureFolderPath(l.originalName(state.names[i]));
    state.report.uploadList << target;
    const QString source = m_input.pictures[i].fullPath();
    if (l.convertedOriginals && s.optGFXConverter == External) {
        QString error;
        const QStringList arguments =
            externalOriginalArguments(s, source, l.pictureFolderPath(state.names[i]));
        if (!state.external->start(arguments, target, &error))
            state.fail(target, error);
        return;
    }
    if (!state.originals[i]) {
        // nothing to write: no converter, or the picture lies there already
        if (state.work && !state.work->result(i).gpsError.isEmpty())
            state.fail(target, state.work->result(i).gpsError);
        return;
    }
    const Pending pending = *state.originals[i];
    state.originals[i].reset();
    const PictureResult &result = state.work->result(i);
    QString error;
    if (!result.metadataNote.isEmpty())
        state.report.warnings.append({source, result.metadataNote});
    if (l.convertedOriginals) {
        const ConversionReport &conversion = result.conversion;
        const qsizetype failed = conversion.failedTargets.indexOf(pending.partial);
        if (!conversion.decoded)
            state.fail(target, conversion.error);
        else if (failed >= 0)
            state.fail(target, conversion.targetErrors.value(failed).replace(pending.partial, target));
        else if (!moveReplacing(pending.partial, target, &error))
            state.fail(target, error);
    } else if (!result.gpsError.isEmpty()) {
        state.fail(target, result.gpsError);
    } else if (!result.copied) {
        state.fail(
            target,
            QStringLiteral("Die Datei \"%1\" kann nicht nach \"%2\" kopiert werden.").arg(source, target));
    } else if (!moveReplacing(pending.partial, target, &error)) {
        state.fail(target, error);
    }
}

namespace {

PageValues pageValues(const ProjectSettings &s, const OutputLayout &l, bool indexPage)
{
    PageValues v;
    v.font = s.TextFont;
    v.textColour = colourText(s.newTextColor);
    v.title = s.txtTitle;
    v.webLink = s.txtLinkWeb;
    v.date = pageDateText();
    v.pictureBackground = s.optBG == 1;
    if (s.optBG == 1) {
        const QString name = fileNamePart(s.BGfx);
        if (!name.isEmpty())
            v.backgroundAddress = addressText((indexPage ? l.folderPrefix : QString()) + name);
    } else {
        v.backgroundColour = colourText(s.newBGColor);
    }
    return v;
}

} // namespace

void GenerationRun::writePicturePage(State &state, int i)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const QFileInfo shown(l.pictureFolderPath(l.originalName(state.names[i])));
    std::optional<qint64> bytes;
    if (shown.isFile())
        bytes = shown.size();
    const PicturePageParts parts =
        buildPicturePage(s, l, m_input.pictures, state.names, i, bytes, state.locale);
    const QString text = fillPicturePage(state.design.text, pageValues(s, l, false), parts);
    const QString path = l.pictureFolderPath(OutputLayout::pageName(state.names[i]));
    state.report.uploadList << path;
    QString error;
    if (!writeWholeFile(path, encodePage(text + QLatin1String("\r\n"), state.design.encoding), &error))
        state.fail(path, error);
}

bool GenerationRun::pagePass(State &state)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    state.table = std::make_unique<IndexTableBuilder>(s, l, state.fragment);
    for (int page = 1; page <= l.pageCount; ++page) {
        state.table->beginPage(page);
        const int last = qMin(count, page * l.perPage);
        for (int i = (page - 1) * l.perPage; i < last; ++i) {
            if (m_observer)
                m_observer->pictureStarting(i);
            handleOriginal(state, i);
            state.table->openCell();
            if (l.picturePages)
                writePicturePage(state, i);
            QSize original(0, 0);
            if (state.work) {
                const PictureResult &result = state.work->result(i);
                original = result.sourceSize;
                // A failed conversion is reported with its file already.
                if (original.isEmpty() && !l.thumbnails && result.conversion.error.isEmpty())
                    state.fail(m_input.pictures[i].fullPath(), result.readError);
            }
            const QSize opened = l.convertedOriginals ? convertedOriginalSize(s, original) : original;
            state.table->completeCell(i, m_input.pictures[i], state.names[i], original, opened);
            setProgress(roundHalfEven(20.0 + 80.0 * i / count));
            if (cancelRequested())
                return false;
        }
        const IndexPageParts parts = state.table->completePage();
        const QString text = fillIndexPage(state.design.text, pageValues(s, l, true), parts);
        const QString path = l.indexPagePath(page);
        state.report.uploadList << path;
        QString error;
        if (!writeWholeFile(path, encodePage(text + QLatin1String("\r\n"), state.design.encoding), &error))
            state.fail(path, error);
    }
    return true;
}

bool GenerationRun::awaitExternalConversions(State &state)
{
    if (!state.external)
        return true;
    // The pictures of a gallery that is shown or uploaded next must be there.
    const QDeadlineTimer deadline(kExternalWaitMsecs);
    while (!state.external->waitForAll(200)) {
        if (cancelRequested())
            return false;
        if (deadline.hasExpired())
            break;
    }
    for (const QString &path : state.external->missingOutputs())
        state.fail(path,
                   QStringLiteral("Die Datei \"%1\" wurde vom externen Umwandler nicht erstellt.").arg(path));
    return true;
}

} // namespace vtm
