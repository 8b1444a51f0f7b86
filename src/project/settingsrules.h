// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectsettings.h"

#include <array>
#include <cstddef>

namespace vtm {

// The enabled states of the settings controls and the rules that tie the check boxes and
// option groups together, without widgets. The main window feeds it every change of a box or
// an option and mirrors the values and enabled states it holds.
//
// A box holds 0 (off), 1 (on) or 2 (neutral: only set for a moment while a project is placed,
// so that the box's rule runs even when the value stays the same). Rules tell "is 1" from
// "is not 0"; a neutral box passes the second test only.
class SettingsRules {
public:
    enum class Box {
        Relativity,
        RelativityH2B,
        ORelativity,
        ConvertOPics,
        GenThumbnails,
        ThumbsOnly,
        PicsOwnFolder,
        Border,
        LinkWeb,
        MetaRef,
        NewWin,
        UseJS,
        ToolTips,
        ShowFileName0,
        ShowFileName1,
        PicInSite,
        LinkPics,
        BtnPrev,
        BtnNext,
        BtnIdx,
        Count
    };

    enum class Group { Size, BG, Pattern, GFXConverter, Language, Count };

    // Controls whose enabled state a rule decides. Boxes that rules enable have entries here too.
    enum class Control {
        TxtSize0,
        TxtSize1,
        TxtSize2,
        TxtSize3,
        TxtSize4,
        LblSize0, // lblChoose(3)
        LblSize1, // lblChoose(4)
        LblSize2, // lblChoose(5)
        LblSize3, // lblChoose(24)
        LblSize4, // lblChoose(25)
        ChkRelativity,
        ChkRelativityH2B,
        ChkORelativity,
        LblOPicQuality, // lblChoose(23)
        TxtOPicQuality,
        ScrOPicQuality,
        LblTNQuality, // lblChoose(15)
        TxtTNQuality,
        ScrTNQuality,
        ChkThumbsOnly,
        ChkLinkWeb,
        TxtLinkWeb,
        TxtMetaRef,
        ChkUseJS,
        ChkPicInSite,
        ChkLinkPics,
        ChkShowFileName1,
        TxtBtnPrev,
        CmdBtnPrev,
        TxtBtnNext,
        CmdBtnNext,
        TxtBtnIdx,
        CmdBtnIdx,
        CboPattern,
        TxtPattern,
        CmdPattern,
        PicBGColor,
        TxtBGColor,
        TxtBG,
        CmdBG,
        TxtIrfanView,
        Count
    };

    // What a rule asks of the window besides values and enabled states; cleared by takeEffects().
    struct Effects {
        bool modified = false;               // the project changed while loading was finished
        bool openPopupSettings = false;      // the user turned on script-made popup windows
        bool chooseConverterProgram = false; // the external converter was chosen by the user
    };

    SettingsRules();

    // The settings field that a box or an option group holds.
    static int ProjectSettings::*field(Box box);
    static int ProjectSettings::*field(Group group);

    // False while a project is being placed: rules then neither mark the project modified nor
    // open dialogs.
    void setLoadingFinished(bool finished) { m_loadingFinished = finished; }
    bool loadingFinished() const { return m_loadingFinished; }

    // A box's value changes (by the user or by code). Runs the box's rule when the value really
    // changes; values set by a rule on other boxes run their rules at once.
    void setBox(Box box, int value);
    // An option is chosen; its group's rule always runs.
    void chooseOption(Group group, int index);

    int box(Box b) const { return m_boxes[idx(b)]; }
    int option(Group g) const { return m_options[idx(g)]; }
    bool enabled(Control c) const { return m_enabled[idx(c)]; }

    Effects takeEffects();

private:
    template <class E> static constexpr std::size_t idx(E e) { return static_cast<std::size_t>(e); }
    bool is1(Box b) const { return box(b) == 1; }
    bool isNot0(Box b) const { return box(b) != 0; }
    void enable(Control c, bool on) { m_enabled[idx(c)] = on; }
    void modified();

    void runBoxRule(Box b);
    void sizeOptionRule();
    void relativityRule();
    void relativityH2BRule();
    void oRelativityRule();
    void convertOPicsRule();
    void genThumbnailsRule();
    void thumbsOnlyRule();
    void newWinRule();
    void useJSRule();
    void picInSiteRule();
    void metaRefRule();
    void enablePicInSiteAndLinks();

    std::array<int, static_cast<std::size_t>(Box::Count)> m_boxes{};
    std::array<int, static_cast<std::size_t>(Group::Count)> m_options{};
    std::array<bool, static_cast<std::size_t>(Control::Count)> m_enabled{};
    bool m_loadingFinished = true;
    Effects m_effects;
};

} // namespace vtm
