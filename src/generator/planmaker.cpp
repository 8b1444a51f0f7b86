// SPDX-License-Identifier: GPL-3.0-or-later
#include "planmaker.h"

#include "filehelpers.h"
#include "linktarget.h"
#include "project/colour.h"
#include "project/presentationcheck.h"
#include "project/projectsettings.h"

#include <QRegularExpression>

#include <algorithm>

namespace vtm {

namespace {

OutputLayout makeOutputLayout(const ProjectSettings &s, int pictureCount)
{
    OutputLayout l;
    // Trailing slashes and backslashes are stripped, but a lone "/" stays; "out//" becomes "out".
    l.saveDir = s.SaveDir.trimmed(); // as the folder check reads it
    while (l.saveDir.size() > 1 &&
           (l.saveDir.endsWith(QLatin1Char('/')) || l.saveDir.endsWith(QLatin1Char('\\'))))
        l.saveDir.chop(1);
    l.baseName = plainName(s.txtBaseName);
    l.prefix = plainName(s.txtTNPrefix);
    l.ownFolder = s.chkPicsOwnFolder == 1;
    // With its own folder, "out" and base name "album" give the folder "out/album_img", and links
    // use the prefix "album_img/".
    l.pictureFolder =
        l.ownFolder ? l.saveDir + QLatin1Char('/') + l.baseName + QLatin1String("_img") : l.saveDir;
    l.folderPrefix = l.ownFolder ? l.baseName + QLatin1String("_img/") : QString();
    l.convertedOriginals = s.chkConvertOPics == 1;
    l.thumbnails = s.chkGenThumbnails == 1;
    l.thumbnailsOnly = l.thumbnails && s.chkThumbsOnly == 1;
    // The external converter knows one size per thumbnail only.
    l.thumbnails2x = l.thumbnails && s.chkThumbs2x == 1 && s.optGFXConverter != 1;
    // Only our own converter makes them; an external program writes JPEG alone.
    if (s.optGFXConverter == 0) {
        // A value of 1 gives AVIF, 2 gives WebP, 3 gives both, and any other value gives neither.
        if (s.optExtraFormats == 1 || s.optExtraFormats == 3)
            l.extraFormats << ExtraFormat::Avif;
        if (s.optExtraFormats == 2 || s.optExtraFormats == 3)
            l.extraFormats << ExtraFormat::Webp;
    }
    // Like the 2x thumbnails: the external converter knows one size per copy only.
    l.screenCopies =
        l.convertedOriginals && !l.thumbnailsOnly && s.chkScreenCopies == 1 && s.optGFXConverter != 1;
    // Popup windows need both a new window and JavaScript.
    l.popupWindows = s.chkNewWin == 1 && s.chkUseJS == 1;
    // Picture pages are off when pictures open in popups or only thumbnails are made.
    l.picturePages = s.chkPicInSite == 1 && !l.popupWindows && !l.thumbnailsOnly;
    // At least one per page, so the page count below never divides by zero.
    l.perPage = qMax(1, sizeFieldValue(s.txtMaxPicsPerPage));
    l.perRow = qMax(1, sizeFieldValue(s.txtMaxPicsPerLine));
    l.pictureCount = pictureCount;
    // This rounds up: 25 pictures at 10 per page give 3 pages, and 0 pictures give 0 pages.
    l.pageCount = (pictureCount + l.perPage - 1) / l.perPage;
    return l;
}

// JPEG qualities are stored negated.
int quality(int stored)
{
    // A stored -85 gives 85, -120 gives 100, and any positive value gives 0.
    return std::clamp(-stored, 0, 100);
}

SizeRule thumbnailRule(const ProjectSettings &s)
{
    SizeRule r;
    // Percent wins over the two relative settings, and height wins over width; with none of them
    // set, the box rule applies.
    r.kind = s.optSize == 1            ? SizeRule::Kind::Percent
             : s.chkRelativity == 1    ? SizeRule::Kind::ByHeight
             : s.chkRelativityH2B == 1 ? SizeRule::Kind::ByWidth
                                       : SizeRule::Kind::Box;
    r.height = sizeFieldValue(s.txtSize0);
    r.width = sizeFieldValue(s.txtSize1);
    r.percent = sizeFieldValue(s.txtSize2);
    // The typed texts are kept beside the parsed numbers.
    r.heightText = s.txtSize0;
    r.widthText = s.txtSize1;
    r.quality = quality(s.TNQuality);
    return r;
}

SizeRule copyRule(const ProjectSettings &s)
{
    SizeRule r;
    // The copy knows only the by-height and box rules, with no percent.
    r.kind = s.chkORelativity == 1 ? SizeRule::Kind::ByHeight : SizeRule::Kind::Box;
    r.width = sizeFieldValue(s.txtSize3);
    r.height = sizeFieldValue(s.txtSize4);
    r.widthText = s.txtSize3;
    r.heightText = s.txtSize4;
    r.quality = quality(s.OPicQuality);
    return r;
}

// The designs write the colour into CSS, where six (or three) hex digits are a colour only
// after a "#"; every other text stays as typed.
QString pageColour(const QString &typed)
{
    // The pattern matches 3 or 6 hex digits only: "fff" and "a0b0c0" get a "#", while "#fff",
    // "red" or four digits stay as typed.
    static const QRegularExpression bareHex(QStringLiteral("^(?:[0-9A-Fa-f]{3}){1,2}$"));
    return bareHex.match(typed).hasMatch() ? QLatin1Char('#') + typed : typed;
}

PageSettings pageSettings(const ProjectSettings &s)
{
    PageSettings p;
    p.title = s.txtTitle;
    p.font = s.TextFont;
    p.textColour = pageColour(colourText(s.newTextColor));
    p.background = {s.optBG == 1, s.BGfx};
    // The background colour is set only when no background picture is used.
    if (!p.background.used)
        p.backgroundColour = pageColour(colourText(s.newBGColor));
    p.language = s.optLanguage;
    p.border = s.chkBorder == 1;
    p.toolTips = s.chkToolTips == 1;
    p.fileNameCaptions = s.chkShowFileName0 == 1;
    p.captionsWithoutExtension = s.chkShowFileName1 == 1;
    p.previousNextLinks = s.chkLinkPics == 1;
    p.linkToWeb = s.chkLinkWeb == 1;
    p.webAddress = s.txtLinkWeb;
    const QString address = s.txtLinkWeb.trimmed();
    // A blank address or the default one does not count as the user's own.
    p.ownWebAddress = !address.isEmpty() && address != defaultWebAddress();
    p.newWindow = s.chkNewWin == 1;
    p.slideshow = s.chkMetaRef == 1;
    p.slideshowSeconds = s.txtMetaRef;
    p.previousButton = {s.chkBtnPrev == 1, s.txtBtnPrev};
    p.nextButton = {s.chkBtnNext == 1, s.txtBtnNext};
    p.indexButton = {s.chkBtnIdx == 1, s.txtBtnIdx};
    p.linkFragment = linkTargetFragment({s.chkNewWin == 1, s.chkUseJS == 1, s.PosX, s.PosY,
                                         s.chkScrollBars == 1, s.chkStatusBar == 1, s.chkNavBar == 1,
                                         s.chkAddressBox == 1, s.chkResizable == 1});
    return p;
}

} // namespace

GalleryPlan makeGalleryPlan(const ProjectSettings &s, int pictureCount)
{
    GalleryPlan plan;
    plan.layout = makeOutputLayout(s, pictureCount);
    // A value of 1 selects External, 2 selects None, and every other value selects Internal.
    plan.converter = s.optGFXConverter == 1   ? Converter::External
                     : s.optGFXConverter == 2 ? Converter::None
                                              : Converter::Internal;
    plan.converterProgram = s.txtIrfanView;
    plan.thumbnail = thumbnailRule(s);
    plan.copy = copyRule(s);
    plan.writeAuthor = s.chkWriteAuthor == 1;
    plan.removeGps = s.chkRemoveGPS == 1;
    plan.page = pageSettings(s);
    plan.design = {s.optPattern == 1, s.txtPattern, s.cboPattern};
    plan.saveDirText = s.SaveDir;
    plan.baseNameText = s.txtBaseName;
    plan.prefixText = s.txtTNPrefix;
    plan.presentationPasses = presentationCheckPasses(s);
    return plan;
}

GenerationInput makeGenerationInput(const ProjectDocument &document, RunOptions options)
{
    const Project &project = document.project();
    // Settings and pictures are copied, so the run no longer depends on the document.
    GenerationInput input{std::move(options), project.Settings, project.Pictures};
    input.textColour = document.typedColour(&ProjectSettings::newTextColor);
    input.backgroundColour = document.typedColour(&ProjectSettings::newBGColor);
    return input;
}

PlannedRun planRun(const GenerationInput &input)
{
    // The cast takes only the RunOptions part of the input.
    PlannedRun run{static_cast<const RunOptions &>(input),
                   makeGalleryPlan(input.settings, static_cast<int>(input.pictures.size())), input.pictures};
    PageSettings &page = run.plan.page;
    // Typed colours replace the stored ones only when present, and the background colour again
    // only without a background picture.
    if (input.textColour)
        page.textColour = pageColour(*input.textColour);
    if (input.backgroundColour && !page.background.used)
        page.backgroundColour = pageColour(*input.backgroundColour);
    return run;
}

GenerationRun::GenerationRun(const GenerationInput &input, Prompter &prompter, DocumentOpener &opener,
                             GenerationObserver *observer)
    : GenerationRun(planRun(input), prompter, opener, observer)
{
}

} // namespace vtm
