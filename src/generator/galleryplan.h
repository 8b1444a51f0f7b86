// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run makes, decided once from the placed settings: where every file goes, which
// converter makes the pictures and how they are sized, and what the pages show. The engine reads
// this plan and never the project's settings, so a setting is read (and its text parsed) in one
// place: makeGalleryPlan.

#include "imaging/sizes.h"
#include "outputlayout.h"

#include <QList>
#include <QString>

namespace vtm {

enum class Converter {
    Internal, // our own decoder, resampler and JPEG writer
    External, // a program the user named, started once per file
    None,     // the files of an earlier run (or the pictures themselves) serve
};

// The settings the pages are made from.
struct PageSettings {
    QString title;
    QString font;             // the face, empty for none
    QString textColour;       // as typed
    QString backgroundColour; // as typed; empty with a background picture
    SharedImage background;   // used: the background is a picture (its path may be empty)
    int language = 0;         // 0 German, 1 English, 2 Spanish, 3 French
    bool border = false;
    bool toolTips = false;
    bool fileNameCaptions = false;
    bool captionsWithoutExtension = false;
    bool previousNextLinks = false;
    bool linkToWeb = false;
    QString webAddress;         // as typed
    bool ownWebAddress = false; // the user gave one (a new project's address does not count)
    bool newWindow = false;
    bool slideshow = false;
    QString slideshowSeconds; // as typed
    SharedImage previousButton;
    SharedImage nextButton;
    SharedImage indexButton;
    // What every link that opens a picture carries: a target, or the popup window's script.
    QString linkFragment;
};

struct DesignChoice {
    bool own = false; // the user's own file, else a shipped design
    QString ownPath;
    QString shippedName;
};

struct GalleryPlan {
    OutputLayout layout;
    Converter converter = Converter::Internal;
    QString converterProgram;
    SizeRule thumbnail;
    SizeRule copy;            // converted copies of the originals
    bool writeAuthor = false; // the copy carries the original's artist and copyright
    bool removeGps = false;   // published originals lose their GPS tags
    PageSettings page;
    DesignChoice design;
    // For the checks, as the project holds them.
    QString saveDirText;
    QString baseNameText;
    QString prefixText;
    bool presentationPasses = true;

    // The shared images the run copies, in their order: background, previous, next, index.
    QList<SharedImage> sharedImages() const;
};

// The rule of the copy at `factor` tenths of the converted copy's size: both sizes scaled, so
// that its aspect follows the source as exactly as the copy's.
SizeRule screenCopyRule(const SizeRule &copy, int factor);
// The factors of the larger copies that a picture of the upright size `original` gets: those
// whose copy is no larger than the picture itself; none when its size is unknown.
QList<int> screenFactorsFor(const GalleryPlan &plan, QSize original);

// The template file the plan uses: a shipped design or the user's own file.
QString designTemplatePath(const DesignChoice &design, const QString &programFolder);

} // namespace vtm
