// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/presentationcheck.h"
#include "project/projectsettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace vtm {
namespace {

// A mode's size fields are only checked while that mode is chosen. Counts per page and per row
// must be positive numbers.
TEST(PresentationCheck, RefusesZeroInEveryFieldTheModesUse)
{
    struct Case {
        const char *name;
        std::function<void(ProjectSettings &)> change;
        bool passes;
    };
    // Every case starts from a default-constructed ProjectSettings, not from defaultSettings, so
    // "defaults" means the struct's own initial values.
    const Case cases[] = {
        {"defaults", [](ProjectSettings &) {}, true},
        {"pixel height zero", [](ProjectSettings &s) { s.txtSize0 = "000"; }, false},
        {"pixel width empty", [](ProjectSettings &s) { s.txtSize1 = ""; }, false},
        {"percent zero while pixel chosen", [](ProjectSettings &s) { s.txtSize2 = "0"; }, true},
        {"percent zero while percent chosen",
         [](ProjectSettings &s) {
             s.optSize = 1;
             s.txtSize2 = "0";
         },
         false},
        {"pixel zero while percent chosen",
         [](ProjectSettings &s) {
             // With the percent option chosen, the pixel fields are no longer checked.
             s.optSize = 1;
             s.txtSize0 = "0";
         },
         true},
        {"original width zero, relative",
         [](ProjectSettings &s) {
             // The relative original width only fails at zero when chkORelativity is off. Compare
             // the next case, which turns it off and fails.
             s.chkConvertOPics = 1;
             s.txtSize3 = "0";
         },
         true},
        {"original width zero, not relative",
         [](ProjectSettings &s) {
             s.chkConvertOPics = 1;
             s.chkORelativity = 0;
             s.txtSize3 = "0";
         },
         false},
        {"original height zero",
         [](ProjectSettings &s) {
             // The original height fails at zero whenever originals are converted. It is ignored
             // when they are not.
             s.chkConvertOPics = 1;
             s.txtSize4 = "0";
         },
         false},
        {"original height zero, not converted", [](ProjectSettings &s) { s.txtSize4 = "0"; }, true},
        {"per page zero", [](ProjectSettings &s) { s.txtMaxPicsPerPage = "0"; }, false},
        {"per row not a number", [](ProjectSettings &s) { s.txtMaxPicsPerLine = "x"; }, false},
        {"per row negative", [](ProjectSettings &s) { s.txtMaxPicsPerLine = "-3"; }, false},
    };
    // Each case gets a fresh struct, so changes never carry over from one case to the next.
    for (const Case &c : cases) {
        ProjectSettings s;
        c.change(s);
        EXPECT_EQ(presentationCheckPasses(s), c.passes) << c.name;
    }
}

} // namespace
} // namespace vtm
