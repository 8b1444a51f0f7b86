// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/settingsrules.h"

#include <iterator>

namespace vtm {

using B = SettingsRules::Box;
using C = SettingsRules::Control;
using G = SettingsRules::Group;

namespace {

// In the order of the enums.
constexpr int ProjectSettings::*kBoxFields[] = {
    &ProjectSettings::chkRelativity,    &ProjectSettings::chkRelativityH2B,
    &ProjectSettings::chkORelativity,   &ProjectSettings::chkConvertOPics,
    &ProjectSettings::chkGenThumbnails, &ProjectSettings::chkThumbsOnly,
    &ProjectSettings::chkPicsOwnFolder, &ProjectSettings::chkBorder,
    &ProjectSettings::chkLinkWeb,       &ProjectSettings::chkMetaRef,
    &ProjectSettings::chkNewWin,        &ProjectSettings::chkUseJS,
    &ProjectSettings::chkToolTips,      &ProjectSettings::chkShowFileName0,
    &ProjectSettings::chkShowFileName1, &ProjectSettings::chkPicInSite,
    &ProjectSettings::chkLinkPics,      &ProjectSettings::chkBtnPrev,
    &ProjectSettings::chkBtnNext,       &ProjectSettings::chkBtnIdx};
// field() indexes this table by the enum's value, so the entries must keep the order of Box. The
// assert catches only a wrong count: two swapped entries still compile.
static_assert(std::size(kBoxFields) == static_cast<std::size_t>(B::Count));

constexpr int ProjectSettings::*kGroupFields[] = {
    &ProjectSettings::optSize, &ProjectSettings::optBG, &ProjectSettings::optPattern,
    &ProjectSettings::optGFXConverter, &ProjectSettings::optLanguage};
static_assert(std::size(kGroupFields) == static_cast<std::size_t>(G::Count));

} // namespace

// Returns a pointer to the int member of ProjectSettings that stores this box. box must be a real
// box: idx(Box::Count) equals the table length and would index past its end.
int ProjectSettings::*SettingsRules::field(Box box)
{
    return kBoxFields[idx(box)];
}

int ProjectSettings::*SettingsRules::field(Group group)
{
    return kGroupFields[idx(group)];
}

// Every control starts enabled, then the listed ones are turned off. The boxes and options start
// at 0 through their value-initialised arrays.
SettingsRules::SettingsRules()
{
    m_enabled.fill(true);
    // Until the first project is placed, these wait for their rules.
    for (C c : {C::ChkUseJS, C::ChkLinkPics, C::ChkShowFileName1, C::TxtLinkWeb, C::TxtMetaRef, C::TxtBtnPrev,
                C::CmdBtnPrev, C::TxtBtnNext, C::CmdBtnNext, C::TxtBtnIdx, C::CmdBtnIdx, C::CboPattern,
                C::TxtPattern, C::CmdPattern})
        enable(c, false);
}

// Flags build up over any number of rule runs and are handed out once: the copy is returned and
// the member is reset, so a second call right after returns all false.
SettingsRules::Effects SettingsRules::takeEffects()
{
    Effects e = m_effects;
    m_effects = Effects();
    return e;
}

// While a project is being placed, the rules run without marking it modified, so loading a project
// does not make it dirty.
void SettingsRules::modified()
{
    if (m_loadingFinished)
        m_effects.modified = true;
}

void SettingsRules::setBox(Box b, int value)
{
    // This early return is why a neutral 2 is needed to force a rule. It also ends chains between
    // rules. For example, setting Relativity to 1 sets RelativityH2B to 0. If it was 1,
    // RelativityH2B's rule runs and only enables fields. If it was already 0, nothing more runs.
    if (m_boxes[idx(b)] == value)
        return;
    m_boxes[idx(b)] = value;
    runBoxRule(b);
}

void SettingsRules::chooseOption(Group g, int index)
{
    // The index is stored without a range check. Unlike setBox, the group's rule and modified()
    // run even when the same index is chosen again.
    m_options[idx(g)] = index;
    switch (g) {
    case G::Size:
        sizeOptionRule();
        break;
    case G::BG:
        // Option 0 of the background group uses the colour controls; any other index uses the text
        // field and its button.
        enable(C::PicBGColor, index == 0);
        enable(C::TxtBGColor, index == 0);
        enable(C::TxtBG, index != 0);
        enable(C::CmdBG, index != 0);
        break;
    case G::Pattern:
        enable(C::CboPattern, index == 0);
        enable(C::TxtPattern, index != 0);
        enable(C::CmdPattern, index != 0);
        break;
    case G::GFXConverter:
        enable(C::TxtIrfanView, index != 0);
        // Only index 1 asks for the converter program, and only after loading. A project saved
        // with that option does not prompt when it is opened.
        if (index == 1 && m_loadingFinished)
            m_effects.chooseConverterProgram = true;
        break;
    case G::Language:
    case G::Count:
        break;
    }
    modified();
}

void SettingsRules::runBoxRule(Box b)
{
    switch (b) {
    case B::Relativity:
        relativityRule();
        break;
    case B::RelativityH2B:
        relativityH2BRule();
        break;
    case B::ORelativity:
        oRelativityRule();
        break;
    case B::ConvertOPics:
        convertOPicsRule();
        break;
    case B::GenThumbnails:
        genThumbnailsRule();
        break;
    case B::ThumbsOnly:
        thumbsOnlyRule();
        break;
    case B::LinkWeb:
        // Here a neutral LinkWeb enables the text field, because isNot0 is used; thumbsOnlyRule
        // instead requires an exact 1.
        enable(C::TxtLinkWeb, isNot0(B::LinkWeb));
        break;
    case B::MetaRef:
        metaRefRule();
        break;
    case B::NewWin:
        newWinRule();
        break;
    case B::UseJS:
        useJSRule();
        break;
    case B::PicInSite:
        picInSiteRule();
        break;
    case B::ShowFileName0:
    case B::ShowFileName1:
        // Either ShowFileName box re-evaluates the same condition: the second box is usable only
        // while the first is not 0.
        enable(C::ChkShowFileName1, isNot0(B::ShowFileName0));
        break;
    case B::BtnPrev:
        enable(C::TxtBtnPrev, isNot0(B::BtnPrev));
        enable(C::CmdBtnPrev, isNot0(B::BtnPrev));
        break;
    case B::BtnNext:
        enable(C::TxtBtnNext, isNot0(B::BtnNext));
        enable(C::CmdBtnNext, isNot0(B::BtnNext));
        break;
    case B::BtnIdx:
        enable(C::TxtBtnIdx, isNot0(B::BtnIdx));
        enable(C::CmdBtnIdx, isNot0(B::BtnIdx));
        break;
    case B::PicsOwnFolder:
    case B::Border:
    case B::ToolTips:
    case B::LinkPics:
    case B::Count:
        break;
    }
    // Boxes with no rule of their own still mark the project modified. A nested setBox from a rule
    // calls this too, once per changed box.
    modified();
}

// Thumbnail size: pixel fields follow the relativity boxes, the percent field the option.
void SettingsRules::sizeOptionRule()
{
    // In pixel mode, a relativity box at 1 disables its size field. At 0 it enables it. At 2 it
    // leaves the field's current state alone.
    const bool pixel = option(G::Size) == 0;
    if (pixel) {
        if (box(B::Relativity) != 2) {
            enable(C::TxtSize1, !is1(B::Relativity));
            enable(C::LblSize1, !is1(B::Relativity));
        }
        if (box(B::RelativityH2B) != 2) {
            enable(C::TxtSize0, !is1(B::RelativityH2B));
            enable(C::LblSize0, !is1(B::RelativityH2B));
        }
    } else {
        // In percent mode all four pixel fields are disabled, whatever the relativity boxes hold.
        for (C c : {C::TxtSize0, C::LblSize0, C::TxtSize1, C::LblSize1})
            enable(c, false);
    }
    // The relativity boxes can be used only in pixel mode; the percent field only outside it.
    enable(C::ChkRelativity, pixel);
    enable(C::ChkRelativityH2B, pixel);
    enable(C::TxtSize2, !pixel);
    enable(C::LblSize2, !pixel);
}

void SettingsRules::relativityRule()
{
    // A neutral 2 changes nothing here.
    if (box(B::Relativity) == 1) {
        enable(C::TxtSize1, false);
        enable(C::LblSize1, false);
        // The two relativity boxes exclude each other: turning one on sets the other to 0 through
        // setBox, so that box's rule enables its size field again.
        setBox(B::RelativityH2B, 0);
    } else if (box(B::Relativity) == 0) {
        enable(C::TxtSize1, true);
        enable(C::LblSize1, true);
    }
}

void SettingsRules::relativityH2BRule()
{
    if (box(B::RelativityH2B) == 1) {
        enable(C::TxtSize0, false);
        enable(C::LblSize0, false);
        setBox(B::Relativity, 0);
    } else if (box(B::RelativityH2B) == 0) {
        enable(C::TxtSize0, true);
        enable(C::LblSize0, true);
    }
}

void SettingsRules::oRelativityRule()
{
    // Neutral leaves TxtSize3 and LblSize3 as convertOPicsRule last set them.
    if (box(B::ORelativity) == 2)
        return;
    enable(C::TxtSize3, !is1(B::ORelativity));
    enable(C::LblSize3, !is1(B::ORelativity));
}

void SettingsRules::convertOPicsRule()
{
    const bool on = isNot0(B::ConvertOPics);
    for (C c : {C::LblOPicQuality, C::LblSize3, C::LblSize4, C::TxtSize3, C::TxtSize4, C::TxtOPicQuality,
                C::ScrOPicQuality, C::ChkORelativity})
        enable(c, on);
    // The order matters: the loop first enables all the original-picture controls, then, when
    // ConvertOPics is exactly 1, oRelativityRule may disable the size field again. For example,
    // with ORelativity at 1, TxtSize3 ends disabled. With ConvertOPics neutral, it stays enabled.
    if (is1(B::ConvertOPics))
        oRelativityRule();
}

void SettingsRules::genThumbnailsRule()
{
    const bool on = isNot0(B::GenThumbnails);
    for (C c : {C::LblTNQuality, C::TxtTNQuality, C::ScrTNQuality, C::ChkThumbsOnly})
        enable(c, on);
}

void SettingsRules::thumbsOnlyRule()
{
    // A neutral ThumbsOnly leaves both link controls unchanged.
    if (is1(B::ThumbsOnly)) {
        enable(C::ChkLinkWeb, false);
        enable(C::TxtLinkWeb, false);
    } else if (box(B::ThumbsOnly) == 0) {
        enable(C::ChkLinkWeb, true);
        enable(C::TxtLinkWeb, is1(B::LinkWeb));
    }
}

void SettingsRules::enablePicInSiteAndLinks()
{
    enable(C::ChkPicInSite, true);
    // This helper only ever enables ChkLinkPics; it never disables it.
    if (is1(B::PicInSite))
        enable(C::ChkLinkPics, true);
}

void SettingsRules::newWinRule()
{
    // UseJS is usable only when NewWin is exactly 1 and MetaRef is exactly 0. For example, NewWin
    // 1 with MetaRef 2 gives a disabled box.
    enable(C::ChkUseJS, is1(B::NewWin) && box(B::MetaRef) == 0);
    if (enabled(C::ChkUseJS) && is1(B::UseJS)) {
        // The slideshow is off already: script windows can only be chosen while it is.
        enable(C::ChkPicInSite, false);
        enable(C::ChkLinkPics, false);
        return;
    }
    enablePicInSiteAndLinks();
}

void SettingsRules::useJSRule()
{
    // A checked UseJS takes effect only while its box is enabled. Setting MetaRef to 0 runs
    // metaRefRule when the value changes, and that rule disables TxtMetaRef first.
    if (is1(B::UseJS) && enabled(C::ChkUseJS)) {
        enable(C::ChkLinkPics, false);
        enable(C::ChkPicInSite, false);
        setBox(B::MetaRef, 0);
        enable(C::TxtMetaRef, false);
        if (m_loadingFinished)
            m_effects.openPopupSettings = true;
        return;
    }
    enablePicInSiteAndLinks();
}

void SettingsRules::picInSiteRule()
{
    enable(C::ChkLinkPics, isNot0(B::PicInSite));
    // PicInSite and MetaRef are linked: turning PicInSite off forces MetaRef to 0, and turning
    // MetaRef on forces PicInSite to 1.
    if (box(B::PicInSite) == 0) {
        setBox(B::MetaRef, 0);
        enable(C::TxtMetaRef, false);
        if (is1(B::NewWin))
            enable(C::ChkUseJS, true);
        return;
    }
    // Any non-zero PicInSite, neutral included, disables the UseJS box.
    enable(C::ChkUseJS, false);
}

void SettingsRules::metaRefRule()
{
    enable(C::TxtMetaRef, isNot0(B::MetaRef));
    // A neutral MetaRef enables only its text field; only an exact 1 forces the other boxes.
    if (!is1(B::MetaRef))
        return;
    enable(C::ChkPicInSite, true);
    // This runs picInSiteRule when the value changes, which also disables ChkUseJS. Setting UseJS
    // to 0 afterwards runs useJSRule, which re-enables the picture boxes.
    setBox(B::PicInSite, 1);
    enable(C::ChkLinkPics, true);
    enable(C::ChkUseJS, false);
    if (is1(B::NewWin))
        setBox(B::UseJS, 0);
}

} // namespace vtm
