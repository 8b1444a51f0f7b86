// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/projectdocument.h"

#include <gtest/gtest.h>

using namespace vtm;

// Edits made while a project is placed do not count; a dialog's change always does; the state
// signal fires only when the state really turns.
TEST(ProjectDocument, EditsWhilePlacingDoNotCountAndTheStateSignalFollowsTurnsOnly)
{
    ProjectDocument document;
    int changes = 0;
    QList<bool> turns;
    QObject::connect(&document, &ProjectDocument::changed, [&] { ++changes; });
    QObject::connect(&document, &ProjectDocument::modifiedChanged, [&](bool on) { turns << on; });

    document.project().LoadingFinished = false;
    document.markEdited();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(changes, 0);

    document.markModified();
    EXPECT_TRUE(document.isModified());
    document.project().LoadingFinished = true;
    document.markEdited();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(turns, QList<bool>{true});

    document.markSaved();
    document.markSaved();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(turns, (QList<bool>{true, false}));
}
