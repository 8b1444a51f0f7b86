// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputplanning.h"

#include "clipsource.h"
#include "imaging/picture.h"
#include "outputproducers.h"
#include "runstate.h"

namespace vtm {

namespace {

// Fills in the target path of each slot the layout asks for; a slot left empty means that file is
// not made. Screen copies come only for the factors in `screenFactors`, so a clip, given none,
// gets none.
void assignSlots(const OutputLayout &l, const QString &name, const QList<int> &screenFactors,
                 PictureOutputs &outputs)
{
    if (l.thumbnails)
        outputs.thumb.target = l.pictureFolderPath(l.thumbnailName(name));
    if (l.thumbnails2x)
        outputs.thumb2x.target = l.pictureFolderPath(l.thumbnail2xName(name));
    // The file the pages open goes into the web-video slot for a clip and into the copy slot
    // otherwise, under the name originalName gives.
    if (!l.thumbnailsOnly)
        (OutputLayout::isClip(name) ? outputs.webVideo : outputs.copy).target =
            l.pictureFolderPath(l.originalName(name));
    // kScreenCopyKinds and kScreenFactors are paired by position: the n-th kind gets the copy at
    // the n-th factor.
    for (std::size_t n = 0; n < kScreenCopyKinds.size(); ++n) {
        const int factor = OutputLayout::kScreenFactors[n];
        if (screenFactors.contains(factor))
            outputs[kScreenCopyKinds[n]].target =
                l.pictureFolderPath(OutputLayout::screenCopyName(name, factor));
    }
    // Beside the JPEGs our converter makes; a copy of the original as it is gets none.
    const OutputKind jpegs[] = {OutputKind::Thumbnail, OutputKind::Thumbnail2x, OutputKind::Copy,
                                OutputKind::CopyLarge, OutputKind::CopyXLarge};
    for (const OutputKind jpeg : jpegs) {
        const QString &target = outputs[jpeg].target;
        // Empty slots get no extra files, nor does a Copy that is the original as it is; extras
        // are named from the JPEG's target, so this loop must run after the targets are set.
        if (target.isEmpty() || (jpeg == OutputKind::Copy && !l.originalConverted(name)))
            continue;
        for (const ExtraFormat format : l.extraFormats)
            outputs[extraKind(jpeg, format)].target = OutputLayout::extraName(target, format);
    }
}

// A clip's thumbnails come from its poster, its copy is its web video.
void planClip(RunState &state, int i, PictureTask &task, const std::optional<FileStamp> &sourceStamp,
              const PictureProducers &producers)
{
    task.clip = true;
    // The probe's upright size becomes the header, so planGroup does not read a picture header for
    // the poster; when the probe gives nothing, the header stays unset.
    task.clipInfo = probeClipNamed(task.source, &task.clipError);
    if (task.clipInfo)
        task.header = PictureHeader{"clip", task.clipInfo->uprightSize()};
    producers.posters.plan(state, i, task, sourceStamp);
    producers.webVideos.plan(state, i, task, sourceStamp);
}

} // namespace

PictureWorkPlan planPictureWork(RunState &state, const PictureProducers &producers)
{
    const OutputLayout &l = state.layout;
    const int count = static_cast<int>(state.run.pictures.size());
    // Sizes go into the pages wherever thumbnails do not stand for them.
    const bool sizesShown = !l.thumbnails || l.popupWindows || usesPictureTags(state.design.text);
    state.outputs.assign(std::size_t(count), {});
    PictureWorkPlan work;
    work.tasks.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        PictureTask &task = work.tasks[std::size_t(i)];
        PictureOutputs &outputs = state.outputs[std::size_t(i)];
        task.source = state.source(i);
        const std::optional<FileStamp> sourceStamp = stampFile(task.source);
        if (OutputLayout::isClip(state.names[i])) {
            assignSlots(l, state.names[i], {}, outputs);
            planClip(state, i, task, sourceStamp, producers);
            work.needed = true; // its size and length come from the worker
            continue;
        }
        // Which larger copies a picture gets follows from its size.
        QList<int> screenFactors;
        // The header is read here only to choose the screen copies; without a source stamp none
        // are planned.
        if (l.screenCopies && sourceStamp) {
            task.header = readPictureHeader(task.source);
            task.sourceBytes = sourceStamp->size;
            if (task.header)
                screenFactors = screenFactorsFor(state.plan, task.header->uprightSize());
        }
        assignSlots(l, state.names[i], screenFactors, outputs);
        producers.converter.plan(state, i, task, sourceStamp);
        // With converted originals the converter has already planned the Copy slot in its group,
        // so the copier only plans copies of the original as it is and its browser form.
        if (!outputs.copy.target.isEmpty() && !l.convertedOriginals)
            producers.copier.plan(state, i, task, sourceStamp);
        const bool sizeNeeded =
            sizesShown || (l.thumbnails && producers.converter.needsWorker(state, i, OutputKind::Thumbnail));
        // The flag only ever turns true: one picture with conversion or screen targets, a copy or
        // GPS removal in place is enough.
        work.needed = work.needed || sizeNeeded || !task.targets.empty() || !task.screenTargets.empty() ||
                      !task.copyTarget.isEmpty() || task.gpsInPlace;
    }
    return work;
}

} // namespace vtm
