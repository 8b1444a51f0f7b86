// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one generation run holds while it goes, shared by its passes and the producers of its
// picture files.

#include "designtemplate.h"
#include "gallerylock.h"
#include "gallerymanifest.h"
#include "generationrun.h"
#include "indextable.h"
#include "pictureoutputs.h"
#include "pictureworkqueue.h"

#include <QLocale>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vtm {

struct RunState {
    explicit RunState(const PlannedRun &input) : run(input), plan(input.plan), layout(input.plan.layout) {}

    const PlannedRun &run;
    const GalleryPlan &plan;
    const OutputLayout &layout;
    DecodedText design;
    QStringList names; // each picture's output name
    QLocale locale = QLocale::system();
    GenerationReport report;
    std::vector<PictureOutputs> outputs;
    GalleryManifest manifest;
    std::unique_ptr<GalleryLock> lock;
    std::unique_ptr<PictureWorkQueue> work;
    std::unique_ptr<IndexTableBuilder> table;
    bool viewer = false; // the index pages carry the full-screen viewer

    QString source(int index) const { return run.pictures[index].fullPath(); }
    // The worker's result for picture i, which must be done.
    const PictureResult &result(int index) const { return work->result(index); }

    void list(const QString &path) { report.uploadList << path; }
    void fail(const Failure &failure);
    void fail(const QString &path, const QString &reason) { fail(Failure{path, reason}); }
    bool failed(const QString &path) const;
    // Moves a finished output into place and notes how it was made; `made` is the stamp its
    // worker took of it.
    bool place(const Pending &pending, const QString &target, const std::optional<FileStamp> &made = {});
    // Places what picture i's conversion made for `kind`; a picture that could not be read is
    // named only where `reportUnread`. Returns whether the output is in place, so that a failed
    // picture's stale file is never listed.
    bool placeConversion(int index, OutputKind kind, bool reportUnread = true);
};

} // namespace vtm
