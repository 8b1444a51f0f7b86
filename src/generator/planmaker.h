// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the plan is made: the one place of the engine that reads a project's settings.

#include "galleryplan.h"
#include "generationrun.h"
#include "project/project.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vtm {

// What a front-end hands to a run; it is copied, so the project may change while the run goes on.
struct GenerationInput {
    ProjectSettings settings;
    QList<PictureEntry> pictures;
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
    // The colour texts as the window's fields hold them; without them the pages take the texts
    // of the stored colour values.
    std::optional<QString> textColour{};
    std::optional<QString> backgroundColour{};
};

GalleryPlan makeGalleryPlan(const ProjectSettings &settings, int pictureCount);

// The plan and everything else the run takes.
PlannedRun planRun(const GenerationInput &input);

} // namespace vtm
