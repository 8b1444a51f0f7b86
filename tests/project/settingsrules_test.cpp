// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/settingsrules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vtm;
using B = SettingsRules::Box;
using C = SettingsRules::Control;
using G = SettingsRules::Group;

namespace {

struct Step {
    bool isOption;
    int which;
    int value;
};
// Builds a box step with the value passed through unchanged; the cases below use 0 and 1, and 2
// where their names speak of a neutral state.
Step box(B b, int v)
{
    return {false, int(b), v};
}
// Builds an option step where i is the index chosen within group g.
Step opt(G g, int i)
{
    return {true, int(g), i};
}

// One check made after the event: a Value entry compares rules.box(which) with value, and an
// Enabled entry compares rules.enabled(which) with value == 1.
struct Expect {
    enum Kind { Value, Enabled } kind;
    int which;
    int value;
};
Expect val(B b, int v)
{
    return {Expect::Value, int(b), v};
}
// on() and off() store 1 and 0 so that the checking loop can turn value into the bool that
// enabled() returns.
Expect on(C c)
{
    return {Expect::Enabled, int(c), 1};
}
Expect off(C c)
{
    return {Expect::Enabled, int(c), 0};
}

// A named scenario: the state steps are replayed first, then the single event runs, and only the
// listed expectations are checked, so any control or box not listed may end up in any state.
struct Case {
    std::string name;
    std::vector<Step> state; // how the state before the event came about
    Step event;
    std::vector<Expect> expected;
};

// Casts which back to the Group or Box enum according to isOption and calls the matching method of
// SettingsRules.
void run(SettingsRules &rules, const Step &s)
{
    if (s.isOption)
        rules.chooseOption(G(s.which), s.value);
    else
        rules.setBox(B(s.which), s.value);
}

// A new project as the window places it: every box and option once, in load order.
std::vector<Step> newProject()
{
    // The rules react to one box by looking at others set earlier, so this order decides the state
    // the cases start from. Later steps override earlier ones: ORelativity ends at 1 and ToolTips,
    // ShowFileName0, PicInSite, LinkPics and PicsOwnFolder at 1, the rest at 0.
    return {
        box(B::Relativity, 0),   box(B::RelativityH2B, 0), opt(G::Size, 0),          box(B::ORelativity, 1),
        box(B::ConvertOPics, 0), box(B::MetaRef, 0),       box(B::NewWin, 0),        box(B::UseJS, 0),
        box(B::ToolTips, 1),     box(B::ShowFileName0, 1), box(B::ShowFileName1, 0), box(B::PicInSite, 1),
        box(B::LinkPics, 1),     box(B::LinkWeb, 0),       opt(G::GFXConverter, 0),  box(B::Border, 0),
        box(B::BtnPrev, 0),      box(B::BtnNext, 0),       box(B::BtnIdx, 0),        opt(G::Language, 0),
        opt(G::BG, 0),           opt(G::Pattern, 0),       box(B::PicsOwnFolder, 1), box(B::GenThumbnails, 0),
        box(B::ThumbsOnly, 0)};
}

// base is taken by value, so fresh stays unchanged, and the extra steps run after the whole
// project; for example, plus(fresh, {box(B::Relativity, 1)}) gives 26 steps with Relativity set to
// 1 last.
std::vector<Step> plus(std::vector<Step> base, std::initializer_list<Step> more)
{
    base.insert(base.end(), more);
    return base;
}

} // namespace

TEST(SettingsRules, StateAndEventGiveTheExpectedStates)
{
    const std::vector<Step> fresh = newProject();
    // Each case lists only what its event should change or must leave alone, so a case pins down a
    // rule without fixing the state of every other control.
    const std::vector<Case> cases = {
        {"width follows height",
         fresh,
         box(B::Relativity, 1),
         {off(C::TxtSize1), off(C::LblSize1), on(C::TxtSize0), val(B::RelativityH2B, 0)}},
        {"height relative unchecks width relative",
         plus(fresh, {box(B::Relativity, 1)}),
         box(B::RelativityH2B, 1),
         {val(B::Relativity, 0), off(C::TxtSize0), off(C::LblSize0), on(C::TxtSize1), on(C::LblSize1)}},
        {"width relative unchecks height relative",
         plus(fresh, {box(B::RelativityH2B, 1)}),
         box(B::Relativity, 1),
         {val(B::RelativityH2B, 0), on(C::TxtSize0), off(C::TxtSize1)}},
        {"percent disables pixel fields and boxes",
         plus(fresh, {box(B::Relativity, 1)}),
         opt(G::Size, 1),
         {off(C::TxtSize0), off(C::TxtSize1), off(C::ChkRelativity), off(C::ChkRelativityH2B),
          on(C::TxtSize2), on(C::LblSize2), val(B::Relativity, 1)}},
        {"back to pixel follows the boxes",
         plus(fresh, {box(B::Relativity, 1), opt(G::Size, 1)}),
         opt(G::Size, 0),
         {on(C::TxtSize0), off(C::TxtSize1), on(C::ChkRelativity), on(C::ChkRelativityH2B),
          off(C::TxtSize2)}},
        {"neutral relativity leaves the width field",
         plus(fresh, {box(B::Relativity, 1)}),
         box(B::Relativity, 2),
         {off(C::TxtSize1), val(B::RelativityH2B, 0)}},
        {"converting originals with relative width",
         fresh,
         box(B::ConvertOPics, 1),
         {on(C::TxtSize4), on(C::LblSize4), off(C::TxtSize3), off(C::LblSize3), on(C::ChkORelativity),
          on(C::TxtOPicQuality), on(C::ScrOPicQuality), on(C::LblOPicQuality)}},
        {"not converting disables everything of the originals",
         plus(fresh, {box(B::ConvertOPics, 1)}),
         box(B::ConvertOPics, 0),
         {off(C::TxtSize4), off(C::TxtSize3), off(C::ChkORelativity), off(C::ScrOPicQuality),
          off(C::LblSize4)}},
        {"neutral conversion enables all original fields",
         fresh,
         box(B::ConvertOPics, 2),
         {on(C::TxtSize3), on(C::TxtSize4), on(C::ChkORelativity)}},
        {"free width of originals",
         plus(fresh, {box(B::ConvertOPics, 1)}),
         box(B::ORelativity, 0),
         {on(C::TxtSize3), on(C::LblSize3)}},
        {"own thumbnails enable their quality",
         fresh,
         box(B::GenThumbnails, 1),
         {on(C::TxtTNQuality), on(C::ScrTNQuality), on(C::LblTNQuality), on(C::ChkThumbsOnly)}},
        {"thumbnails only disables the web link",
         plus(fresh, {box(B::LinkWeb, 1)}),
         box(B::ThumbsOnly, 1),
         {off(C::ChkLinkWeb), off(C::TxtLinkWeb), val(B::LinkWeb, 1)}},
        {"originals again restore the checked web link",
         plus(fresh, {box(B::LinkWeb, 1), box(B::ThumbsOnly, 1)}),
         box(B::ThumbsOnly, 0),
         {on(C::ChkLinkWeb), on(C::TxtLinkWeb)}},
        {"originals again keep an unchecked link's address off",
         plus(fresh, {box(B::ThumbsOnly, 1)}),
         box(B::ThumbsOnly, 0),
         {on(C::ChkLinkWeb), off(C::TxtLinkWeb)}},
        {"web link enables its address", fresh, box(B::LinkWeb, 1), {on(C::TxtLinkWeb)}},
        {"new window offers script windows",
         fresh,
         box(B::NewWin, 1),
         {on(C::ChkUseJS), on(C::ChkPicInSite)}},
        {"new window during a slideshow offers none",
         plus(fresh, {box(B::MetaRef, 1)}),
         box(B::NewWin, 1),
         {off(C::ChkUseJS)}},
        {"script windows take pages and slideshow",
         plus(fresh, {box(B::NewWin, 1)}),
         box(B::UseJS, 1),
         {off(C::ChkPicInSite), off(C::ChkLinkPics), val(B::MetaRef, 0), off(C::TxtMetaRef),
          val(B::PicInSite, 1)}},
        {"leaving new window frees the page boxes",
         plus(fresh, {box(B::NewWin, 1), box(B::UseJS, 1)}),
         box(B::NewWin, 0),
         {off(C::ChkUseJS), on(C::ChkPicInSite), on(C::ChkLinkPics), val(B::UseJS, 1)}},
        {"new window again with script windows on",
         plus(fresh, {box(B::NewWin, 1), box(B::UseJS, 1), box(B::NewWin, 0)}),
         box(B::NewWin, 1),
         {on(C::ChkUseJS), off(C::ChkPicInSite), off(C::ChkLinkPics)}},
        {"slideshow while script windows are on",
         plus(fresh, {box(B::NewWin, 1), box(B::UseJS, 1)}),
         box(B::MetaRef, 1),
         {val(B::UseJS, 0), off(C::ChkUseJS), val(B::PicInSite, 1), on(C::ChkPicInSite), on(C::ChkLinkPics),
          on(C::TxtMetaRef)}},
        {"slideshow turns picture pages on",
         plus(fresh, {box(B::PicInSite, 0)}),
         box(B::MetaRef, 1),
         {val(B::PicInSite, 1), on(C::ChkLinkPics), on(C::TxtMetaRef), off(C::ChkUseJS)}},
        {"no picture pages: no slideshow, script windows offered",
         plus(fresh, {box(B::NewWin, 1), box(B::MetaRef, 1)}),
         box(B::PicInSite, 0),
         {val(B::MetaRef, 0), off(C::TxtMetaRef), on(C::ChkUseJS), off(C::ChkLinkPics)}},
        {"no picture pages without new window leave script windows off",
         fresh,
         box(B::PicInSite, 0),
         {off(C::ChkUseJS), off(C::ChkLinkPics)}},
        {"picture pages again close script windows",
         plus(fresh, {box(B::NewWin, 1), box(B::PicInSite, 0)}),
         box(B::PicInSite, 1),
         {off(C::ChkUseJS), on(C::ChkLinkPics)}},
        {"neutral slideshow enables seconds only",
         plus(fresh, {box(B::PicInSite, 0)}),
         box(B::MetaRef, 2),
         {on(C::TxtMetaRef), val(B::PicInSite, 0)}},
        {"neutral picture pages: links on, script windows off",
         plus(fresh, {box(B::NewWin, 1)}),
         box(B::PicInSite, 2),
         {on(C::ChkLinkPics), off(C::ChkUseJS)}},
        {"file names off disables the extension box",
         fresh,
         box(B::ShowFileName0, 0),
         {off(C::ChkShowFileName1)}},
        {"neutral file names enable the extension box",
         plus(fresh, {box(B::ShowFileName0, 0)}),
         box(B::ShowFileName0, 2),
         {on(C::ChkShowFileName1)}},
        {"button image enables its field",
         fresh,
         box(B::BtnNext, 1),
         {on(C::TxtBtnNext), on(C::CmdBtnNext), off(C::TxtBtnPrev), off(C::CmdBtnIdx)}},
        {"own template file",
         fresh,
         opt(G::Pattern, 1),
         {off(C::CboPattern), on(C::TxtPattern), on(C::CmdPattern)}},
        {"program's template",
         plus(fresh, {opt(G::Pattern, 1)}),
         opt(G::Pattern, 0),
         {on(C::CboPattern), off(C::TxtPattern), off(C::CmdPattern)}},
        {"background picture",
         fresh,
         opt(G::BG, 1),
         {off(C::PicBGColor), off(C::TxtBGColor), on(C::TxtBG), on(C::CmdBG)}},
        {"background colour",
         plus(fresh, {opt(G::BG, 1)}),
         opt(G::BG, 0),
         {on(C::PicBGColor), on(C::TxtBGColor), off(C::TxtBG), off(C::CmdBG)}},
        {"external converter names its program", fresh, opt(G::GFXConverter, 1), {on(C::TxtIrfanView)}},
        {"no converter keeps the program field", fresh, opt(G::GFXConverter, 2), {on(C::TxtIrfanView)}},
        {"own converter needs no program",
         plus(fresh, {opt(G::GFXConverter, 1)}),
         opt(G::GFXConverter, 0),
         {off(C::TxtIrfanView)}},
    };
    // Every case gets its own SettingsRules, so no state carries from one case into the next.
    for (const Case &c : cases) {
        // Labels any failure with the case name, since all cases run inside this one test.
        SCOPED_TRACE(c.name);
        SettingsRules rules;
        // The state is replayed with loading not finished, and only the event runs with it
        // finished. The third test shows that effects are reported only while loading is finished.
        rules.setLoadingFinished(false);
        for (const Step &s : c.state)
            run(rules, s);
        rules.setLoadingFinished(true);
        run(rules, c.event);
        // A Value entry compares the stored box value as an int, while an Enabled entry compares a
        // bool, so off() expects false and on() expects true.
        for (const Expect &e : c.expected) {
            if (e.kind == Expect::Value)
                EXPECT_EQ(rules.box(B(e.which)), e.value) << "value of box " << e.which;
            else
                EXPECT_EQ(rules.enabled(C(e.which)), e.value == 1) << "enabled of control " << e.which;
        }
    }
}

// A SettingsRules that has had no box or option set yet must start with each listed control
// disabled, while TxtSize0 starts enabled.
TEST(SettingsRules, BeforeTheFirstProjectTheDependentControlsWait)
{
    SettingsRules rules;
    for (C c : {C::ChkUseJS, C::ChkLinkPics, C::ChkShowFileName1, C::TxtLinkWeb, C::TxtMetaRef, C::TxtBtnPrev,
                C::CmdBtnIdx, C::CboPattern, C::TxtPattern, C::CmdPattern})
        EXPECT_FALSE(rules.enabled(c)) << int(c);
    EXPECT_TRUE(rules.enabled(C::TxtSize0));
}

TEST(SettingsRules, EffectsOnlyWhileLoadingIsFinished)
{
    // expected is written in the field order modified, openPopupSettings, chooseConverterProgram,
    // which is the order compared at the end of the loop.
    struct Row {
        std::string name;
        std::vector<Step> state;
        Step event;
        bool loadingFinished;
        SettingsRules::Effects expected;
    };
    // For example, the user turning script windows on expects modified and openPopupSettings,
    // while the same event during loading expects all three false. Setting a box to the value it
    // already has reports nothing, but choosing the option already chosen still reports modified.
    const std::vector<Row> rows = {
        {"user turns script windows on", {box(B::NewWin, 1)}, box(B::UseJS, 1), true, {true, true, false}},
        {"loading turns script windows on",
         {box(B::NewWin, 1)},
         box(B::UseJS, 1),
         false,
         {false, false, false}},
        {"script windows while disabled", {}, box(B::UseJS, 1), true, {true, false, false}},
        {"user chooses the external converter", {}, opt(G::GFXConverter, 1), true, {true, false, true}},
        {"loading chooses the external converter", {}, opt(G::GFXConverter, 1), false, {false, false, false}},
        {"no converter asks for no program", {}, opt(G::GFXConverter, 2), true, {true, false, false}},
        {"a simple box marks the project", {}, box(B::Border, 1), true, {true, false, false}},
        {"setting a box to its value changes nothing",
         {box(B::Border, 1)},
         box(B::Border, 1),
         true,
         {false, false, false}},
        {"choosing the chosen option runs its rule",
         {opt(G::Language, 2)},
         opt(G::Language, 2),
         true,
         {true, false, false}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SettingsRules rules;
        // Unlike the first test, the state here runs before setLoadingFinished is called at all,
        // so it runs under whatever the default is.
        for (const Step &s : r.state)
            run(rules, s);
        // The result is discarded so that the effects compared below come from the event alone,
        // not from the state steps.
        rules.takeEffects();
        rules.setLoadingFinished(r.loadingFinished);
        run(rules, r.event);
        const SettingsRules::Effects e = rules.takeEffects();
        EXPECT_EQ(e.modified, r.expected.modified);
        EXPECT_EQ(e.openPopupSettings, r.expected.openPopupSettings);
        EXPECT_EQ(e.chooseConverterProgram, r.expected.chooseConverterProgram);
    }
}
