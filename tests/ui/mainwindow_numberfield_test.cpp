// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/numberfield.h"

#include <gtest/gtest.h>

using namespace vtm;

TEST(NumberFieldRule, EditsGiveTextLastAcceptedBeepAndSelection)
{
    const struct {
        const char *typed;
        const char *last;
        const char *text;
        const char *lastAfter;
        bool refused;
        bool selectZero;
    } rows[] = {
        {"12", "1", "12", "12", false, false},
        {"1.5", "1", "15", "15", false, false}, // points go
        {"1x", "12", "12", "12", true, false},  // no number: the last accepted text comes back
        {"x", "", "0", "", true, true},         // nothing accepted yet
        {"", "12", "0", "", false, true},       // emptied: "0", selected, and "" is remembered
        {"...", "7", "0", "", false, true},     // only points: empty after they go
        {"0", "5", "0", "0", false, true},
        {"000", "5", "000", "000", false, false}, // reads as 0 but is not the single "0"
        {"-3", "5", "-3", "-3", false, false},    // a number; the tab's check refuses it later
        {"1,5", "5", "1,5", "1,5", false, false}, // decimal comma
        {" 12 ", "5", " 12 ", " 12 ", false, false},
        {"1e3", "5", "5", "5", true, false},
        {"--1", "5", "5", "5", true, false},
        {"١٢", "5", "5", "5", true, false}, // other scripts' digits are no number here
    };
    for (const auto &row : rows) {
        const NumberEdit edit = editNumberText(QString::fromUtf8(row.typed), QString::fromUtf8(row.last));
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(edit.text, QString::fromUtf8(row.text));
        EXPECT_EQ(edit.lastAccepted, QString::fromUtf8(row.lastAfter));
        EXPECT_EQ(edit.refused, row.refused);
        EXPECT_EQ(edit.selectZero, row.selectZero);
    }
}
