// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "ownsettings.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Where the sources and the built program folder lie, for tests that need shipped files
    // or run the real programs.
    if (!qEnvironmentVariableIsSet("VTM_SOURCE_DIR"))
        qputenv("VTM_SOURCE_DIR", VTM_SOURCE_DIR);
    if (!qEnvironmentVariableIsSet("VTM_PROGRAM_DIR"))
        qputenv("VTM_PROGRAM_DIR", VTM_PROGRAM_DIR);
    QStandardPaths::setTestModeEnabled(true);
    const auto settings = vtm::test::ownUserSettings();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
