// SPDX-License-Identifier: GPL-3.0-or-later
// The switch for twice-size thumbnails beside the other thumbnail settings.
#include "mainwindow_testkit.h"

#include <QCheckBox>

using namespace vtm;
using namespace vtm::test;

TEST(Thumbs2xBox, ShowsTheProjectFollowsThumbnailsAndMarksChanges)
{
    TempProgramFolder folder;
    MainWindow w;
    auto *twice = w.findChild<QCheckBox *>(QStringLiteral("chkThumbs2x"));
    auto *thumbnails = w.findChild<QCheckBox *>(QStringLiteral("chkGenThumbnails"));
    ASSERT_TRUE(twice && thumbnails);
    // Reads only the box's own disabled flag, which setEnabled(false) on the box itself sets, so a
    // window that is disabled or not yet shown does not count as a disabled box here.
    const auto enabled = [twice] { return !twice->testAttribute(Qt::WA_ForceDisabled); };

    Project p;
    p.Settings = defaultSettings(folder.path());
    p.Settings.chkGenThumbnails = 1;
    p.Settings.chkThumbs2x = 1;
    // Loading a project fills the boxes without counting as an edit, so Modified stays false even
    // though both boxes change.
    w.applyValues(p);
    EXPECT_TRUE(twice->isChecked());
    EXPECT_TRUE(enabled());
    EXPECT_FALSE(w.project().Modified);

    // A click on the box writes 0 into the project's setting at once and marks the project as
    // changed.
    twice->setChecked(false);
    EXPECT_EQ(w.project().Settings.chkThumbs2x, 0);
    EXPECT_TRUE(w.project().Modified);

    // Turning off thumbnails disables the twice-size box.
    thumbnails->setChecked(false); // no thumbnails, so none at twice the size either
    EXPECT_FALSE(enabled());

    // After loading the defaults, the twice-size box is unchecked and disabled, and the loaded
    // settings equal the defaults exactly.
    w.applyValues(Project{defaultSettings(folder.path()), {}, {}, false, true, false});
    EXPECT_FALSE(twice->isChecked());
    EXPECT_FALSE(enabled());
    EXPECT_EQ(w.project().Settings, defaultSettings(folder.path()));
}
