// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the plan is made: the one place of the engine that reads a project's settings.

#include "galleryplan.h"
#include "generationrun.h"
#include "project/project.h"
#include "project/projectdocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vtm {

// What a front-end hands to a run; it is copied, so the project may change while the run goes on.
struct GenerationInput : RunOptions {
    ProjectSettings settings;
    QList<PictureEntry> pictures;
    // The colour texts as the window's fields hold them; without them the pages take the texts
    // of the stored colour values.
    std::optional<QString> textColour{};
    std::optional<QString> backgroundColour{};
};

// The open project as the run takes it: its settings and pictures, and the colour texts as typed.
GenerationInput makeGenerationInput(const ProjectDocument &document, RunOptions options);

GalleryPlan makeGalleryPlan(const ProjectSettings &settings, int pictureCount);

// The plan and everything else the run takes.
PlannedRun planRun(const GenerationInput &input);

} // namespace vtm
