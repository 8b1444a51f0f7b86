// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputproducers.h"

#include "fileops.h"
#include "imaging/externalconverter.h"
#include "imaging/imagingversion.h"
#include "imaging/picture.h"
#include "outputlayout.h"
#include "runstate.h"

#include <QDeadlineTimer>

namespace vtm {

namespace {

constexpr int kExternalWaitMsecs = 10 * 60 * 1000;

QString notConvertedMessage(const QString &path)
{
    return QStringLiteral("Die Datei \"%1\" wurde vom externen Umwandler nicht erstellt.").arg(path);
}

// A file no worker made this time: an earlier run's serves, or the picture lies there already.
// Only a picture in place that keeps its GPS tags against the project's wish is held back.
void deliverKept(RunState &state, int i, OutputKind kind)
{
    const QString &target = state.outputs[std::size_t(i)][kind].target;
    if (kind == OutputKind::Copy && state.work && !state.result(i).gpsError.isEmpty())
        state.fail(target, state.result(i).gpsError);
    else
        state.list(target);
}

// A picture whose copy was made: the user learns when its authorship could not be read.
void noteMetadata(RunState &state, int i)
{
    const PictureResult &result = state.result(i);
    if (!result.metadataNote.isEmpty())
        state.report.warnings.append({state.source(i), result.metadataNote});
}

// The JPEG outputs of one picture come from one decode whose scale follows from all of them, so
// each output's shaping names the whole group and a group is kept or made again as a whole.
QByteArray jpegGroupShaping(const std::vector<ConversionTarget> &targets,
                            const std::vector<OutputKind> &kinds, QSize upright)
{
    QByteArray group = "jpeg " + imagingVersion();
    for (std::size_t n = 0; n < targets.size(); ++n) {
        const QSize size = targets[n].sizeFor(upright);
        group += ' ' + QByteArray(manifestName(kinds[n])) + '=' + QByteArray::number(size.width()) + 'x' +
                 QByteArray::number(size.height()) + '@' + QByteArray::number(targets[n].quality);
    }
    return group;
}

// JPEG outputs of one picture made from one decode.
struct Group {
    std::vector<ConversionTarget> targets;
    std::vector<OutputKind> kinds;
    int authorship = -1; // the target that carries the source's artist and copyright
    bool authorshipEverywhere = false;
};

// Decides which files of `group` are made again, marking their slots pending and giving their
// targets the partial paths; false when nothing of it is to be made.
bool planGroup(RunState &state, int i, PictureTask &task, const std::optional<FileStamp> &sourceStamp,
               Group &group)
{
    if (group.targets.empty())
        return false;
    PictureOutputs &out = state.outputs[std::size_t(i)];
    QByteArray shapingGroup;
    if (sourceStamp) {
        // A clip's header is its probe's, taken when its slots were given.
        if (!task.header)
            task.header = readPictureHeader(task.source);
        task.sourceBytes = sourceStamp->size;
        if (task.header)
            shapingGroup = jpegGroupShaping(group.targets, group.kinds, task.header->uprightSize());
        if (task.header && task.clip)
            shapingGroup += " poster";
    }
    // A copy made with other metadata keys is no longer what the project asks for.
    const auto shaping = [&](std::size_t n, OutputKind kind) {
        const bool authorship = int(n) == group.authorship || group.authorshipEverywhere;
        QByteArray s = shapingGroup + " this=" + manifestName(kind) + (authorship ? " authorship" : "");
        if (extraFormatOf(kind))
            s += ' ' + extraFormatsVersion();
        return s;
    };
    const auto upToDate = [&](std::size_t n, OutputKind kind) {
        return !shapingGroup.isEmpty() &&
               state.manifest.upToDate(out[kind].target, task.source, shaping(n, kind));
    };
    const auto make = [&](std::size_t n, OutputKind kind) {
        OutputSlot &slot = out[kind];
        GalleryManifest::Recipe recipe;
        if (!shapingGroup.isEmpty())
            recipe = {task.source, *sourceStamp, shaping(n, kind)};
        slot.pending = Pending{partialPath(slot.target, i), recipe};
        return slot.pending->partial;
    };
    // The JPEGs are kept or made as a group; each file beside them on its own, so that
    // choosing another format makes only its files. Made alone, they still come from a
    // decode of the whole group, as they would beside the JPEGs.
    bool keep = true;
    for (std::size_t n = 0; keep && n < group.kinds.size(); ++n)
        keep = upToDate(n, group.kinds[n]);
    bool anything = !keep;
    for (std::size_t n = 0; n < group.kinds.size(); ++n) {
        OutputSlot &slot = out[group.kinds[n]];
        if (keep) {
            state.manifest.confirm(slot.target);
            group.targets[n].path.clear();
        } else {
            group.targets[n].path = make(n, group.kinds[n]);
        }
        for (const ExtraFormat format : state.layout.extraFormats) {
            const OutputKind kind = extraKind(group.kinds[n], format);
            if (out[kind].target.isEmpty())
                continue;
            if (upToDate(n, kind)) {
                state.manifest.confirm(out[kind].target);
                continue;
            }
            group.targets[n].extras.push_back({format, make(n, kind)});
            anything = true;
        }
    }
    return anything;
}

// Our own converter: every JPEG file of a picture from one decode on a worker. With `browserForms`
// it makes only the full-size JPEG of an original that browsers do not show.
class JpegProducer : public OutputProducer {
public:
    explicit JpegProducer(bool browserForms = false) : m_browserForms(browserForms) {}

    void plan(RunState &state, int i, PictureTask &task, const std::optional<FileStamp> &sourceStamp) override
    {
        const GalleryPlan &p = state.plan;
        PictureOutputs &out = state.outputs[std::size_t(i)];
        Group group;
        if (!out.thumb.target.isEmpty() && !m_browserForms) {
            group.targets.push_back(
                {{}, [r = p.thumbnail](QSize source) { return r.sizeFor(source); }, p.thumbnail.quality});
            group.kinds.push_back(OutputKind::Thumbnail);
        }
        if (!out.thumb2x.target.isEmpty() && !m_browserForms) {
            group.targets.push_back(
                {{}, [r = p.thumbnail](QSize source) { return r.sizeFor(source) * 2; }, p.thumbnail.quality});
            group.kinds.push_back(OutputKind::Thumbnail2x);
        }
        if (!out.copy.target.isEmpty() && (state.layout.convertedOriginals || m_browserForms)) {
            if (p.writeAuthor)
                group.authorship = static_cast<int>(group.targets.size());
            SizeRule rule = p.copy;
            if (!state.layout.convertedOriginals)
                rule.kind = SizeRule::Kind::Percent, rule.percent = 100;
            group.targets.push_back(
                {{}, [rule](QSize source) { return rule.sizeFor(source); }, rule.quality});
            group.kinds.push_back(OutputKind::Copy);
        }
        if (planGroup(state, i, task, sourceStamp, group)) {
            if (group.authorship >= 0)
                task.authorshipTarget = static_cast<int>(task.targets.size()) + group.authorship;
            for (ConversionTarget &target : group.targets)
                task.targets.push_back(std::move(target));
        }

        Group screens;
        screens.authorshipEverywhere = p.writeAuthor;
        for (std::size_t n = 0; n < kScreenCopyKinds.size() && !m_browserForms; ++n) {
            if (out[kScreenCopyKinds[n]].target.isEmpty())
                continue;
            const SizeRule rule = screenCopyRule(p.copy, OutputLayout::kScreenFactors[n]);
            screens.targets.push_back(
                {{}, [rule](QSize source) { return rule.sizeFor(source); }, rule.quality});
            screens.kinds.push_back(kScreenCopyKinds[n]);
        }
        if (planGroup(state, i, task, sourceStamp, screens)) {
            task.screenAuthorship = p.writeAuthor;
            task.screenTargets = std::move(screens.targets);
        }
    }

    bool needsWorker(const RunState &state, int i, OutputKind kind) const override
    {
        return state.outputs[std::size_t(i)][kind].pending.has_value();
    }

    void deliver(RunState &state, int i, OutputKind kind) override
    {
        OutputSlot &slot = state.outputs[std::size_t(i)][kind];
        if (!slot.pending) {
            deliverKept(state, i, kind);
            return;
        }
        if (kind == OutputKind::Copy)
            noteMetadata(state, i);
        // A picture that cannot be read is named with its thumbnail and its copy, not once more
        // for every other size and format.
        const QString target = slot.target;
        if (state.placeConversion(i, kind, kind == OutputKind::Thumbnail || kind == OutputKind::Copy))
            state.list(target);
    }

private:
    const bool m_browserForms;
};

// The external program: one process per file, running beside the run.
class ExternalProducer : public OutputProducer {
public:
    explicit ExternalProducer(const GalleryPlan &plan) : m_converter(plan.converterProgram) {}

    bool needsWorker(const RunState &state, int, OutputKind kind) const override
    {
        // In percent mode the program is told the size, from the picture's header.
        return kind == OutputKind::Thumbnail && state.plan.thumbnail.kind == SizeRule::Kind::Percent;
    }

    void deliver(RunState &state, int i, OutputKind kind) override
    {
        const QString &target = state.outputs[std::size_t(i)][kind].target;
        state.manifest.forget(target);
        if (kind == OutputKind::Thumbnail2x) {
            state.list(target); // the program makes one size only: an earlier run's file serves
            return;
        }
        const bool thumbnail = kind == OutputKind::Thumbnail;
        const SizeRule &rule = thumbnail ? state.plan.thumbnail : state.plan.copy;
        const QSize size =
            thumbnail && rule.kind == SizeRule::Kind::Percent ? state.result(i).sourceSize : QSize();
        QString error;
        if (m_converter.start(externalConversionArguments(rule, state.source(i), target, size), target,
                              &error))
            state.list(target);
        else
            state.fail(target, error);
    }

    void awaitWritten(RunState &state, const QString &path, const std::atomic<bool> &cancel) override
    {
        const QDeadlineTimer deadline(kExternalWaitMsecs);
        while (!m_converter.waitFor(path, 200)) {
            if (cancel.load() || deadline.hasExpired())
                break;
        }
        if (m_converter.missingOutputs().contains(path)) {
            state.fail(path, notConvertedMessage(path));
            state.report.uploadList.removeAll(path);
        }
    }

    bool finish(RunState &state, const std::atomic<bool> &cancel) override
    {
        // The pictures of a gallery that is shown or uploaded next must be there.
        const QDeadlineTimer deadline(kExternalWaitMsecs);
        while (!m_converter.waitForAll(200)) {
            if (cancel.load())
                return false;
            if (deadline.hasExpired())
                break;
        }
        for (const QString &path : m_converter.missingOutputs()) {
            if (state.failed(path))
                continue;
            state.fail(path, notConvertedMessage(path));
            state.report.uploadList.removeAll(path);
        }
        return true;
    }

private:
    ExternalConverter m_converter;
};

// No converter: the files of an earlier run serve as they are.
class EarlierFilesProducer : public OutputProducer {
public:
    void deliver(RunState &state, int i, OutputKind kind) override
    {
        if (kind == OutputKind::Thumbnail2x)
            state.manifest.forget(state.outputs[std::size_t(i)][kind].target);
        deliverKept(state, i, kind);
    }
};

// The original as it is, without its GPS tags where the project asks; one that browsers do not
// show as a JPEG of its full size, whatever the converter.
class CopyProducer : public OutputProducer {
public:
    void plan(RunState &state, int i, PictureTask &task, const std::optional<FileStamp> &sourceStamp) override
    {
        if (browserForm(state, i)) {
            m_browserForms.plan(state, i, task, sourceStamp);
            return;
        }
        OutputSlot &slot = state.outputs[std::size_t(i)].copy;
        if (samePath(task.source, slot.target)) {
            task.gpsInPlace = state.plan.removeGps;
            return;
        }
        task.removeGps = state.plan.removeGps;
        if (keepOrPend(state, i, slot, task.source, sourceStamp,
                       task.removeGps ? "copy without GPS" : "copy"))
            task.copyTarget = slot.pending->partial;
    }

    bool needsWorker(const RunState &state, int i, OutputKind kind) const override
    {
        return browserForm(state, i) && m_browserForms.needsWorker(state, i, kind);
    }

    void deliver(RunState &state, int i, OutputKind kind) override
    {
        if (browserForm(state, i)) {
            m_browserForms.deliver(state, i, kind);
            return;
        }
        OutputSlot &slot = state.outputs[std::size_t(i)][kind];
        if (!slot.pending) {
            deliverKept(state, i, kind);
            return;
        }
        noteMetadata(state, i);
        const PictureResult &result = state.result(i);
        const Pending pending = *slot.pending;
        slot.pending.reset();
        if (!result.gpsError.isEmpty()) {
            state.fail(slot.target, result.gpsError);
        } else if (!result.copied) {
            state.fail(slot.target, QStringLiteral("Die Datei \"%1\" kann nicht nach \"%2\" kopiert werden.")
                                        .arg(state.source(i), slot.target));
        } else {
            state.place(pending, slot.target, result.stampOf(pending.partial));
        }
        if (!state.failed(slot.target))
            state.list(slot.target);
    }

private:
    static bool browserForm(const RunState &state, int i)
    {
        return state.layout.originalConverted(state.names[i]);
    }

    JpegProducer m_browserForms{true};
};

} // namespace

bool keepOrPend(RunState &state, int i, OutputSlot &slot, const QString &source,
                const std::optional<FileStamp> &sourceStamp, const QByteArray &shaping)
{
    if (sourceStamp && state.manifest.upToDate(slot.target, source, shaping)) {
        state.manifest.confirm(slot.target);
        return false;
    }
    GalleryManifest::Recipe recipe;
    if (sourceStamp)
        recipe = {source, *sourceStamp, shaping};
    slot.pending = Pending{partialPath(slot.target, i), recipe};
    return true;
}

std::unique_ptr<OutputProducer> makeConverterProducer(const GalleryPlan &plan)
{
    switch (plan.converter) {
    case Converter::Internal:
        return std::make_unique<JpegProducer>();
    case Converter::External:
        return std::make_unique<ExternalProducer>(plan);
    case Converter::None:
        break;
    }
    return std::make_unique<EarlierFilesProducer>();
}

std::unique_ptr<OutputProducer> makePosterProducer()
{
    return std::make_unique<JpegProducer>();
}

std::unique_ptr<OutputProducer> makeCopyProducer()
{
    return std::make_unique<CopyProducer>();
}

} // namespace vtm
