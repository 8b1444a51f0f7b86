// SPDX-License-Identifier: GPL-3.0-or-later
#include "runstate.h"

#include "fileops.h"

#include <algorithm>

namespace vtm {

void RunState::fail(const Failure &failure)
{
    // The manifest forgets the path, so a later run does not take a failed file as made.
    logFailureDetail(vtmGenerator(), failure);
    report.failures.append(failure);
    manifest.forget(failure.path);
}

bool RunState::failed(const QString &path) const
{
    return std::any_of(report.failures.cbegin(), report.failures.cend(),
                       [&](const Failure &f) { return f.path == path; });
}

bool RunState::place(const Pending &pending, const QString &target, const std::optional<FileStamp> &made)
{
    QString error;
    // When the move fails, the target counts as failed and the manifest forgets it.
    if (!moveReplacing(pending.partial, target, &error)) {
        fail(target, error);
        return false;
    }
    // Only outputs with a source recipe are recorded, with the stamp the worker took; the others
    // are forgotten.
    if (!pending.recipe.source.isEmpty())
        manifest.record(target, pending.recipe, made);
    else
        manifest.forget(target);
    return true;
}

bool RunState::placeConversion(int index, OutputKind kind, bool reportUnread)
{
    OutputSlot &slot = outputs[std::size_t(index)][kind];
    // result() blocks until the worker has finished this picture.
    const PictureResult &done = result(index);
    const ConversionReport &conversion = done.conversion;
    // The pending entry must be set; it is copied before the slot is cleared, so that it is used
    // only once.
    const Pending pending = *slot.pending;
    slot.pending.reset();
    if (!conversion.decoded) {
        // With reportUnread false, an unread picture is not reported again and is only dropped
        // from the manifest.
        if (reportUnread)
            fail(slot.target, conversion.error);
        else
            manifest.forget(slot.target);
    } else if (const Failure *failure = conversion.failureOf(pending.partial)) {
        // The worker wrote under the partial name; the user knows the file by its own.
        fail({slot.target, QString(failure->reason).replace(pending.partial, slot.target), failure->detail});
    } else {
        // The stamp may be empty, for instance when none could be taken.
        return place(pending, slot.target, done.stampOf(pending.partial));
    }
    return false;
}

} // namespace vtm
