#include "generationrun.h"

#include "designtemplate.h"
#include "filehelpers.h"
#include "fileops.h"
#include "gallerymanifest.h"
#include "generationchecks.h"
#include "htmltext.h"
#include "imaging/externalconverter.h"
#include "imaging/imagingversion.h"
#include "imaging/picture.h"
#include "imaging/sizes.h"
#include "indextable.h"
#include "linktarget.h"
#include "outputlayout.h"
#include "picturepage.h"
#include "picturevalues.h"
#include "pictureworkqueue.h"
#include "project/colour.h"
#include "viewerdata.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

namespace vtm {

namespace {

constexpr int kExternalWaitMsecs = 10 * 60 * 1000;

enum Converter { Internal = 0, External = 1, NoConverter = 2 };

QString notConvertedMessage(const QString &path)
{
    return QStringLiteral("Die Datei \"%1\" wurde vom externen Umwandler nicht erstellt.").arg(path);
}

// A file a worker writes under a partial name, moved into place when the run reaches it.
struct Pending {
    QString partial;
    QString target;
    GalleryManifest::Recipe recipe; // empty source: not to be noted in the manifest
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
    std::vector<std::optional<Pending>> thumbnails2x;
    std::vector<std::optional<Pending>> originals;
    GalleryManifest manifest;
    std::unique_ptr<PictureWorkQueue> work;
    std::unique_ptr<ExternalConverter> external;
    std::unique_ptr<IndexTableBuilder> table;
    bool viewer = false; // the index pages carry the full-screen viewer

    void fail(const QString &path, const QString &reason)
    {
        report.failures.append({path, reason});
        manifest.forget(path);
    }
    bool failed(const QString &path) const
    {
        return std::any_of(report.failures.cbegin(), report.failures.cend(),
                           [&](const FailedFile &f) { return f.path == path; });
    }
    // Moves a finished output into place and notes how it was made; `made` is the stamp its
    // worker took of it.
    bool place(const Pending &pending, const std::optional<FileStamp> &made = {})
    {
        QString error;
        if (!moveReplacing(pending.partial, pending.target, &error)) {
            fail(pending.target, error);
            return false;
        }
        if (!pending.recipe.source.isEmpty())
            manifest.record(pending.target, pending.recipe, made);
        else
            manifest.forget(pending.target);
        return true;
    }
    // Places what a conversion made; a picture that could not be read is named once only.
    // Returns whether the output is in place, so that a failed picture's stale file is never listed.
    bool placeConversion(const PictureResult &result, std::optional<Pending> &slot, bool reportUnread = true)
    {
        const ConversionReport &conversion = result.conversion;
        const Pending pending = *slot;
        slot.reset();
        const qsizetype failed = conversion.failedTargets.indexOf(pending.partial);
        if (!conversion.decoded) {
            if (reportUnread)
                fail(pending.target, conversion.error);
            else
                manifest.forget(pending.target);
        } else if (failed >= 0) {
            fail(pending.target,
                 conversion.targetErrors.value(failed).replace(pending.partial, pending.target));
        } else {
            return place(pending, result.stampOf(pending.partial));
        }
        return false;
    }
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
    copyViewerScript(state);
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
    for (const auto *list : {&state.thumbnails, &state.thumbnails2x, &state.originals}) {
        for (const auto &pending : *list) {
            if (pending)
                QFile::remove(pending->partial);
        }
    }
    // Also after a cancel: what was made so far need not be made again.
    QString error;
    if (state.manifest.changed() && !state.manifest.save(&error))
        state.fail(QDir(state.layout.saveDir).filePath(GalleryManifest::fileName()), error);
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
    state.manifest =
        m_input.full ? GalleryManifest(state.layout.saveDir) : GalleryManifest::load(state.layout.saveDir);
    return true;
}

void GenerationRun::prepareFolder(State &state)
{
    const QString folder = state.layout.pictureFolder;
    if (state.layout.ownFolder && !folderExists(folder) && !QDir().mkpath(folder))
        state.fail(folder, QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
    // A run that was killed leaves its part files behind; no later run would ever reach them.
    removePartialFiles(state.layout.saveDir);
    if (state.layout.ownFolder)
        removePartialFiles(folder);
}

void GenerationRun::copyViewerScript(State &state)
{
    state.viewer = viewerWanted(m_input.settings, state.layout, state.design.text);
    if (!state.viewer)
        return;
    const QString source = viewerScriptSource(m_input.programFolder);
    const QString target = state.layout.pictureFolderPath(kViewerScriptName);
    QFile file(source);
    QString error;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(source);
    else if (writeWholeFile(target, file.readAll(), &error))
        state.report.uploadList << target;
    if (!error.isEmpty())
        state.fail(target, error);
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
        QString error;
        if (copyReplacing(source, target, &error))
            state.report.uploadList << target;
        else
            state.fail(target, error);
    }
}

namespace {

// The JPEG outputs of one picture come from one decode whose scale follows from all of them, so
// each output's shaping names the whole group and a group is kept or made again as a whole.
QByteArray jpegGroupShaping(const std::vector<ConversionTarget> &targets, const QStringList &kinds,
                            QSize upright)
{
    QByteArray group = "jpeg " + imagingVersion();
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const QSize size = targets[n].sizeFor(upright);
        group += ' ' + kinds[qsizetype(n)].toLatin1() + '=' + QByteArray::number(size.width()) + 'x' +
                 QByteArray::number(size.height()) + '@' + QByteArray::number(targets[n].quality);
    }
    return group;
}

} // namespace

// Decides which files of picture i are made again: all of them, unless the manifest proves
// that what lies there is what this run would write.
void GenerationRun::planPictureOutputs(State &state, int i, PictureTask &task)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const bool internal = s.optGFXConverter == Internal;
    const std::optional<FileStamp> sourceStamp = stampFile(task.source);

    std::vector<ConversionTarget> targets;
    QStringList kinds, paths;
    int authorship = -1; // the target that carries the source's artist and copyright
    if (l.thumbnails && internal) {
        targets.push_back({{}, [s](QSize source) { return thumbnailSize(s, source); }, thumbnailQuality(s)});
        kinds << QStringLiteral("thumbnail");
        paths << l.pictureFolderPath(l.thumbnailName(state.names[i]));
    }
    if (l.thumbnails2x && internal) {
        targets.push_back(
            {{}, [s](QSize source) { return thumbnailSize(s, source) * 2; }, thumbnailQuality(s)});
        kinds << QStringLiteral("thumbnail2x");
        paths << l.pictureFolderPath(l.thumbnail2xName(state.names[i]));
    }
    const QString original = l.pictureFolderPath(l.originalName(state.names[i]));
    if (!l.thumbnailsOnly && l.convertedOriginals && internal) {
        if (s.chkWriteAuthor == 1)
            authorship = static_cast<int>(targets.size());
        targets.push_back({{},
                           [s](QSize source) { return convertedOriginalSize(s, source); },
                           convertedOriginalQuality(s)});
        kinds << QStringLiteral("original");
        paths << original;
    }
    if (!targets.empty()) {
        QByteArray group;
        if (sourceStamp) {
            task.header = readPictureHeader(task.source);
            task.sourceBytes = sourceStamp->size;
            if (task.header)
                group = jpegGroupShaping(targets, kinds, task.header->uprightSize());
        }
        // A copy made with other metadata keys is no longer what the project asks for.
        const auto shaping = [&](qsizetype n) {
            return group + " this=" + kinds[n].toLatin1() + (n == authorship ? " authorship" : "");
        };
        bool keep = !group.isEmpty();
        for (qsizetype n = 0; keep && n < paths.size(); ++n)
            keep = state.manifest.upToDate(paths[n], task.source, shaping(n));
        for (qsizetype n = 0; n < paths.size(); ++n) {
            if (keep) {
                state.manifest.confirm(paths[n]);
                continue;
            }
            GalleryManifest::Recipe recipe;
            if (!group.isEmpty())
                recipe = {task.source, *sourceStamp, shaping(n)};
            auto &slot = kinds[n] == QLatin1String("thumbnail")     ? state.thumbnails[i]
                         : kinds[n] == QLatin1String("thumbnail2x") ? state.thumbnails2x[i]
                                                                    : state.originals[i];
            slot = Pending{partialPath(paths[n], i), paths[n], recipe};
            targets[std::size_t(n)].path = slot->partial;
            if (n == authorship)
                task.authorshipTarget = static_cast<int>(task.targets.size());
            task.targets.push_back(targets[std::size_t(n)]);
        }
    }
    const bool copies = !l.thumbnailsOnly && !l.convertedOriginals;
    if (copies && samePath(task.source, original))
        task.gpsInPlace = s.chkRemoveGPS == 1;
    if (copies && !samePath(task.source, original)) {
        task.removeGps = s.chkRemoveGPS == 1;
        const QByteArray shaping = task.removeGps ? "copy without GPS" : "copy";
        if (sourceStamp && state.manifest.upToDate(original, task.source, shaping)) {
            state.manifest.confirm(original);
        } else {
            GalleryManifest::Recipe recipe;
            if (sourceStamp)
                recipe = {task.source, *sourceStamp, shaping};
            state.originals[i] = Pending{partialPath(original, i), original, recipe};
            task.copyTarget = state.originals[i]->partial;
        }
    }
}

void GenerationRun::startPictureWork(State &state)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    const bool sizeNeeded = !l.thumbnails || l.popupWindows ||
                            (l.thumbnails && s.optGFXConverter == External && s.optSize == 1) ||
                            usesPictureTags(state.design.text);
    state.thumbnails.resize(count);
    state.thumbnails2x.resize(count);
    state.originals.resize(count);

    std::vector<PictureTask> tasks(count);
    bool anyWork = false;
    for (int i = 0; i < count; ++i) {
        PictureTask &task = tasks[i];
        task.source = m_input.pictures[i].fullPath();
        planPictureOutputs(state, i, task);
        anyWork =
            anyWork || sizeNeeded || !task.targets.empty() || !task.copyTarget.isEmpty() || task.gpsInPlace;
    }
    if (anyWork)
        state.work = std::make_unique<PictureWorkQueue>(std::move(tasks), m_input.memoryBudgetMb);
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
            const bool converted =
                s.optGFXConverter == Internal && (state.thumbnails[i] || state.thumbnails2x[i]);
            if ((converted || (s.optGFXConverter == External && s.optSize == 1)) && !awaitPicture(state, i))
                return false;
            const QString target = l.pictureFolderPath(l.thumbnailName(state.names[i]));
            // An earlier run's thumbnail serves: no converter, or it is up to date.
            if (s.optGFXConverter == NoConverter || (s.optGFXConverter == Internal && !state.thumbnails[i]))
                state.report.uploadList << target;
            if (s.optGFXConverter == Internal && state.thumbnails[i]) {
                if (state.placeConversion(state.work->result(i), state.thumbnails[i]))
                    state.report.uploadList << target;
            } else if (s.optGFXConverter == External) {
                const QString source = m_input.pictures[i].fullPath();
                const QSize size = s.optSize == 1 ? state.work->result(i).sourceSize : QSize();
                state.manifest.forget(target);
                QString error;
                if (state.external->start(externalThumbnailArguments(s, source, target, size), target,
                                          &error))
                    state.report.uploadList << target;
                else
                    state.fail(target, error);
            }
            if (l.thumbnails2x) {
                const QString target2x = l.pictureFolderPath(l.thumbnail2xName(state.names[i]));
                if (s.optGFXConverter == Internal && state.thumbnails2x[i]) {
                    if (state.placeConversion(state.work->result(i), state.thumbnails2x[i], false))
                        state.report.uploadList << target2x;
                } else {
                    if (s.optGFXConverter != Internal)
                        state.manifest.forget(target2x);
                    state.report.uploadList << target2x; // an earlier run's file serves
                }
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

bool GenerationRun::awaitPicture(State &state, int i)
{
    // Other pictures may run ahead of this one: a cancel is answered while it is not done.
    while (state.work && !state.work->waitFor(i, std::chrono::milliseconds(0))) {
        if (cancelRequested())
            return false;
        state.work->waitFor(i, std::chrono::milliseconds(100));
    }
    return true;
}

void GenerationRun::handleOriginal(State &state, int i)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    if (l.thumbnailsOnly)
        return;
    const QString target = l.pictureFolderPath(l.originalName(state.names[i]));
    const QString source = m_input.pictures[i].fullPath();
    if (l.convertedOriginals && s.optGFXConverter == External) {
        QString error;
        const QStringList arguments =
            externalOriginalArguments(s, source, l.pictureFolderPath(state.names[i]));
        state.manifest.forget(target);
        if (state.external->start(arguments, target, &error))
            state.report.uploadList << target;
        else
            state.fail(target, error);
        return;
    }
    if (!state.originals[i]) {
        // Nothing to write: no converter (an earlier run's file serves), up to date, or the
        // picture lies there already.
        if (state.work && !state.work->result(i).gpsError.isEmpty())
            state.fail(target, state.work->result(i).gpsError);
        else
            state.report.uploadList << target;
        return;
    }
    const PictureResult &result = state.work->result(i);
    if (!result.metadataNote.isEmpty())
        state.report.warnings.append({source, result.metadataNote});
    if (l.convertedOriginals) {
        if (state.placeConversion(result, state.originals[i]))
            state.report.uploadList << target;
        return;
    }
    const Pending pending = *state.originals[i];
    state.originals[i].reset();
    if (!result.gpsError.isEmpty()) {
        state.fail(target, result.gpsError);
    } else if (!result.copied) {
        state.fail(
            target,
            QStringLiteral("Die Datei \"%1\" kann nicht nach \"%2\" kopiert werden.").arg(source, target));
    } else {
        state.place(pending, result.stampOf(pending.partial));
    }
    if (!state.failed(target))
        state.report.uploadList << target;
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

NewerPageValues newerPageValues(const ProjectSettings &s, const OutputLayout &l, bool indexPage)
{
    NewerPageValues v;
    v.language = pageLanguage(s.optLanguage);
    v.webLinkElement = webLinkElement(s);
    // Only what is set, so that no page asks for an empty background address.
    if (s.optBG == 0) {
        v.backgroundStyle = QLatin1String("background-color:") + colourText(s.newBGColor);
    } else if (const QString name = fileNamePart(s.BGfx); !name.isEmpty()) {
        v.backgroundStyle = QLatin1String("background-image:url('") +
                            fileAddress((indexPage ? l.folderPrefix : QString()) + name) +
                            QLatin1String("')");
    }
    return v;
}

} // namespace

void GenerationRun::writePicturePage(State &state, int i, QSize original)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const QString shownPath = l.pictureFolderPath(l.originalName(state.names[i]));
    const QString path = l.pictureFolderPath(OutputLayout::pageName(state.names[i]));
    awaitShownFile(state, i, shownPath);
    const QFileInfo shown(shownPath);
    std::optional<qint64> bytes;
    if (shown.isFile())
        bytes = shown.size();
    const PicturePageParts parts =
        buildPicturePage(s, l, m_input.pictures, state.names, i, bytes, state.locale);
    const PictureEntry &picture = m_input.pictures[i];
    NewerPageValues newer = newerPageValues(s, l, false);
    const NavigationLinks links = navigationLinks(s, l, state.names, i);
    newer.previousLink = links.previous;
    newer.nextLink = links.next;
    newer.indexLink = links.index;
    newer.picture = pictureValues(s, l, picture, state.names[i], i, i % l.perPage, original, state.fragment,
                                  PageKind::Picture);
    newer.socialMeta =
        socialMetaLines(s, l,
                        {picture.FileTitle.trimmed().isEmpty() ? picture.FileName : picture.FileTitle,
                         picture.FileDesc, l.folderPrefix + l.originalName(state.names[i]),
                         l.folderPrefix + OutputLayout::pageName(state.names[i]), true},
                        PageKind::Picture);
    writePage(state, path,
              [&] { return fillPicturePage(state.design.text, pageValues(s, l, false), parts, newer); });
}

void GenerationRun::awaitShownFile(State &state, int i, const QString &shownPath)
{
    const ProjectSettings &s = m_input.settings;
    if (!state.layout.convertedOriginals || s.optGFXConverter != External ||
        !m_input.pictures[i].FileDesc.contains(QLatin1String("<SIZE>")) || state.failed(shownPath))
        return;
    // The page tells the size of the converted picture, so the converter has to be done with it.
    const QDeadlineTimer deadline(kExternalWaitMsecs);
    while (!state.external->waitFor(shownPath, 200)) {
        if (cancelRequested() || deadline.hasExpired())
            break;
    }
    if (state.external->missingOutputs().contains(shownPath)) {
        state.fail(shownPath, notConvertedMessage(shownPath));
        state.report.uploadList.removeAll(shownPath);
    }
}

void GenerationRun::writePage(State &state, const QString &path, const std::function<QString()> &fill)
{
    QString error;
    try {
        const QString text = fill();
        if (writeWholeFile(path, encodePage(text + QLatin1String("\r\n"), state.design.encoding), &error)) {
            state.report.uploadList << path;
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

struct GenerationRun::IndexPage {
    int page = 1;
    IndexPageParts parts;
    NewerPageValues newer;
};

bool GenerationRun::pagePass(State &state)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(m_input.pictures.size());
    state.table = std::make_unique<IndexTableBuilder>(s, l, state.fragment);
    // With the viewer every index page holds every picture, so the pages wait for the last one.
    QList<IndexPage> waiting;
    QList<ViewerPicture> viewerPictures;
    for (int page = 1; page <= l.pageCount; ++page) {
        state.table->beginPage(page);
        const int first = (page - 1) * l.perPage;
        const int last = qMin(count, page * l.perPage);
        QList<PictureValues> pictures;
        QStringList titles;
        for (int i = first; i < last; ++i) {
            if (!awaitPicture(state, i))
                return false;
            if (m_observer)
                m_observer->pictureStarting(i);
            handleOriginal(state, i);
            state.table->openCell();
            QSize original(0, 0);
            if (state.work)
                original = state.work->result(i).sourceSize;
            if (l.picturePages)
                writePicturePage(state, i, original);
            if (state.work) {
                const PictureResult &result = state.work->result(i);
                // A failed conversion is reported with its file already.
                if (original.isEmpty() && !l.thumbnails && result.conversion.error.isEmpty())
                    state.fail(m_input.pictures[i].fullPath(), result.readError);
            }
            const QSize opened = l.convertedOriginals ? convertedOriginalSize(s, original) : original;
            state.table->completeCell(i, m_input.pictures[i], state.names[i], original, opened);
            pictures << pictureValues(s, l, m_input.pictures[i], state.names[i], i, i - first, original,
                                      state.fragment, PageKind::Index);
            titles << m_input.pictures[i].FileTitle;
            if (state.viewer)
                viewerPictures << viewerPictureOf(state, i, opened);
            setProgress(roundHalfEven(20.0 + 80.0 * i / count));
            if (cancelRequested())
                return false;
        }
        IndexPage index{page, state.table->completePage(), newerPageValues(s, l, true)};
        index.newer.pictures = std::move(pictures);
        const QString firstName = state.names[first];
        const QString preview = !l.thumbnails    ? l.originalName(firstName)
                                : l.thumbnails2x ? l.thumbnail2xName(firstName)
                                                 : l.thumbnailName(firstName);
        index.newer.socialMeta = socialMetaLines(
            s, l,
            {s.txtTitle, titles.join(QStringLiteral(", ")), l.folderPrefix + preview, l.indexPageName(page)},
            PageKind::Index);
        if (state.viewer)
            waiting << std::move(index);
        else
            writeIndexPage(state, index);
    }
    if (state.viewer) {
        const QString viewer = viewerElements(s, l, viewerPictures);
        for (IndexPage &index : waiting) {
            index.newer.viewer = viewer;
            writeIndexPage(state, index);
        }
    }
    return true;
}

ViewerPicture GenerationRun::viewerPictureOf(State &state, int i, QSize shown)
{
    const OutputLayout &l = state.layout;
    const PictureEntry &picture = m_input.pictures[i];
    QString description = picture.FileDesc;
    if (description.contains(QLatin1String("<SIZE>"))) {
        const QFileInfo file(l.pictureFolderPath(l.originalName(state.names[i])));
        description.replace(QLatin1String("<SIZE>"),
                            file.isFile() ? kilobyteText(file.size(), state.locale) : QString());
    }
    return viewerPicture(m_input.settings, l, picture, state.names[i], shown, description);
}

void GenerationRun::writeIndexPage(State &state, const IndexPage &index)
{
    const ProjectSettings &s = m_input.settings;
    const OutputLayout &l = state.layout;
    const auto fill = [&] {
        return fillIndexPage(state.design.text, pageValues(s, l, true), index.parts, index.newer);
    };
    writePage(state, l.indexPagePath(index.page), fill);
    // The folder's own address shows the first page: a copy, not a redirect, costs the visitor
    // no second round trip and works without script.
    const QString entry = entryPageName(l, state.names);
    if (!state.viewer || index.page != 1 || entry.isEmpty())
        return;
    writePage(state, l.saveDir + QLatin1Char('/') + entry, fill);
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
    for (const QString &path : state.external->missingOutputs()) {
        if (state.failed(path))
            continue;
        state.fail(path, notConvertedMessage(path));
        state.report.uploadList.removeAll(path);
    }
    return true;
}

} // namespace vtm
