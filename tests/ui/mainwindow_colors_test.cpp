// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow_testkit.h"

#include "generator/planmaker.h"
#include "ui/widgets/colorpicker.h"
#include "ui/widgets/colorswatch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>

using namespace vtm;
using namespace vtm::test;

using MainWindowColors = WindowTest;

// What the pages of a run started now would take, by the road the generate button takes.
static PageSettings pagesOf(MainWindow &window)
{
    // Builds the generation input from the window's document with an empty second argument, plans
    // a run and returns only the page settings.
    return planRun(makeGenerationInput(window.document(), {})).plan.page;
}

// QTest takes the point (0, 0) for "the centre"; the top left pixel needs its own event.
static void pressAt(QWidget *widget, QPoint at)
{
    // Only a press is sent; the picker takes the press as the choice, so no release is needed.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the event at once, so the result can be checked on the next line.
    QApplication::sendEvent(widget, &press);
}

TEST_F(MainWindowColors, ColourTextsDriveSwatchSettingAndPages)
{
    // Index 2 is the "Design" page, which holds the colour fields.
    showTab(2);
    auto *swatch = find<ColorSwatch>("picTextColor");
    EXPECT_EQ(edit("txtTextColor")->text(), QStringLiteral("#000000"));
    // 16777215 is 0xFFFFFF, the white that "#FFFFFF" stands for.
    EXPECT_EQ(find<ColorSwatch>("picBGColor")->colorValue(), 16777215);
    const struct {
        const char *typed;
        int value;
    } rows[] = {{"#FFF", 0xFFF0FF}, {"#12G456", 86}, {"FF0000", 0}, {"#00ff00", 0x00FF00}};
    for (const auto &row : rows) {
        const QString typed = QLatin1String(row.typed);
        // Clearing first and typing key by key runs the change handler on every keystroke; only
        // the state after the last key is checked.
        edit("txtTextColor")->clear();
        QTest::keyClicks(edit("txtTextColor"), typed);
        EXPECT_EQ(swatch->colorValue(), row.value) << row.typed;
        EXPECT_EQ(window->project().Settings.newTextColor, row.value) << row.typed;
        // The pages take the text as typed; CSS needs the "#" before bare hex digits.
        EXPECT_EQ(pagesOf(*window).textColour,
                  typed.startsWith(QLatin1Char('#')) ? typed : QLatin1Char('#') + typed)
            << row.typed;
    }
    // Typing into a colour field marks the project as changed.
    EXPECT_TRUE(window->project().Modified);
    QTest::keyClicks(edit("txtTextColor"), QStringLiteral("12345"));
    // The field already holds seven characters, "#00ff00", and accepts no more.
    EXPECT_EQ(edit("txtTextColor")->text().size(), 7);
}

TEST_F(MainWindowColors, BackgroundOptionChoosesColourOrPicture)
{
    showTab(2);
    // setText, not typing, is enough for the pages to follow the field.
    edit("txtBGColor")->setText(QStringLiteral("#336699"));
    EXPECT_EQ(pagesOf(*window).backgroundColour, QStringLiteral("#336699"));
    EXPECT_FALSE(pagesOf(*window).background.used);

    // Choosing the picture option drops the page colour and disables both colour controls.
    click(find<QRadioButton>("optBG(1)"));
    EXPECT_TRUE(pagesOf(*window).backgroundColour.isEmpty());
    EXPECT_FALSE(find<QWidget>("picBGColor")->isEnabled());
    EXPECT_FALSE(edit("txtBGColor")->isEnabled());
    QTest::keyClicks(edit("txtBG"), QStringLiteral("/bilder/wolken.jpg"));
    EXPECT_TRUE(pagesOf(*window).background.used);
    EXPECT_EQ(pagesOf(*window).background.path, QStringLiteral("/bilder/wolken.jpg"));
    EXPECT_EQ(window->project().Settings.BGfx, QStringLiteral("/bilder/wolken.jpg"));
    EXPECT_EQ(window->project().Settings.optBG, 1);

    // Switching back restores the colour, which was kept in the field, and leaves the picture path
    // in the settings unused.
    click(find<QRadioButton>("optBG(0)"));
    EXPECT_EQ(pagesOf(*window).backgroundColour, QStringLiteral("#336699"));
    EXPECT_FALSE(pagesOf(*window).background.used);
    EXPECT_EQ(window->project().Settings.BGfx, QStringLiteral("/bilder/wolken.jpg")) << "the path is kept";
}

TEST_F(MainWindowColors, PickerIsPaintedAsFieldAndGreyStrip)
{
    ColorPicker *picker = window->colorPicker();
    // The field is 256 by 256: red follows y, green is 255 - x and blue is 255 - y, as the four
    // corners show.
    const QImage &field = picker->fieldImage();
    const QImage &strip = picker->stripImage();
    EXPECT_EQ(picker->objectName(), QStringLiteral("frmColor"));
    EXPECT_EQ(picker->size(), QSize(345, 319));
    EXPECT_EQ(QColor(field.pixel(0, 0)), QColor(0, 255, 255)) << "cyan top left";
    EXPECT_EQ(QColor(field.pixel(255, 0)), QColor(0, 0, 255)) << "blue top right";
    EXPECT_EQ(QColor(field.pixel(0, 255)), QColor(255, 255, 0)) << "yellow bottom left";
    EXPECT_EQ(QColor(field.pixel(255, 255)), QColor(255, 0, 0)) << "red bottom right";
    // Worked point x=30, y=200: red 200, green 255-30=225, blue 255-200=55.
    EXPECT_EQ(QColor(field.pixel(30, 200)), QColor(200, 225, 55));
    // The strip is grey with the level equal to y at every x; column 88 is checked, so the strip
    // is at least 89 pixels wide.
    for (int x : {0, 44, 88})
        EXPECT_EQ(QColor(strip.pixel(x, 128)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(strip.pixel(10, 0)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(strip.pixel(10, 255)), QColor(255, 255, 255));
}

TEST_F(MainWindowColors, ClickingASwatchPicksAColour)
{
    showTab(2);
    QTest::mouseClick(find<QWidget>("picTextColor"), Qt::LeftButton);
    ColorPicker *picker = window->colorPicker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->isModal());
    // picColor(0) is the colour field and picColor(1) is the grey strip.
    QWidget *field = picker->findChild<QWidget *>(QStringLiteral("picColor(0)"));
    QWidget *strip = picker->findChild<QWidget *>(QStringLiteral("picColor(1)"));
    ASSERT_TRUE(field && strip);

    QTest::mouseMove(field, QPoint(10, 20));
    // Hovering only previews. QTRY_COMPARE retries until the event is handled; at (10, 20) the
    // colour is red 20, green 245, blue 235.
    QTRY_COMPARE(picker->previewValue(), valueOfColor(QColor(20, 245, 235)));
    // The top left pixel is cyan, which the field shows as "#00FFFF".
    pressAt(field, QPoint(0, 0));
    EXPECT_FALSE(picker->isVisible()) << "a click picks and hides";
    EXPECT_EQ(edit("txtTextColor")->text(), QStringLiteral("#00FFFF"));
    // 16776960 is 0xFFFF00: the stored number holds red in the low byte and blue in the high byte,
    // so cyan (0, 255, 255) reads 0xFFFF00.
    EXPECT_EQ(find<ColorSwatch>("picTextColor")->colorValue(), 16776960);
    EXPECT_EQ(window->project().Settings.newTextColor, 16776960);
    EXPECT_TRUE(window->project().Modified);

    QTest::mouseClick(find<QWidget>("picBGColor"), Qt::LeftButton);
    ASSERT_EQ(window->colorPicker(), picker) << "the same window is shown again";
    ASSERT_TRUE(picker->isVisible());
    // Row 128 of the strip is grey 128, which is 0x80, so "#808080".
    pressAt(strip, QPoint(60, 128));
    EXPECT_EQ(edit("txtBGColor")->text(), QStringLiteral("#808080"));
    EXPECT_EQ(pagesOf(*window).backgroundColour, QStringLiteral("#808080"));
    // The picker writes only to the swatch that opened it; the text colour keeps the earlier
    // choice.
    EXPECT_EQ(edit("txtTextColor")->text(), QStringLiteral("#00FFFF"));
}

TEST_F(MainWindowColors, EscapeClosesThePickerWithoutAChoice)
{
    showTab(2);
    QTest::mouseClick(find<QWidget>("picBGColor"), Qt::LeftButton);
    ColorPicker *picker = window->colorPicker();
    ASSERT_TRUE(picker->isVisible());
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    // After Escape the field keeps its default white and the project stays unchanged.
    EXPECT_EQ(edit("txtBGColor")->text(), QStringLiteral("#FFFFFF"));
    EXPECT_FALSE(window->project().Modified);
}

TEST_F(MainWindowColors, DisabledBackgroundSwatchDoesNotOpenThePicker)
{
    showTab(2);
    // Choosing the background picture disables the colour swatch, so the click must not reach the
    // picker.
    click(find<QRadioButton>("optBG(1)"));
    QTest::mouseClick(find<QWidget>("picBGColor"), Qt::LeftButton);
    EXPECT_FALSE(window->colorPicker()->isVisible());
}
