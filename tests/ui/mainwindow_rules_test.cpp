// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow_testkit.h"

#include "project/presentationcheck.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>

using namespace vtm;
using namespace vtm::test;

using MainWindowRules = WindowTest;

// Select everything and type, as a user replacing a field's content.
static void retype(QLineEdit *field, const QString &text)
{
    // With an empty text the backspace leaves the field empty, which the number rule turns into a
    // selected "0".
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Pastes through paste() rather than Ctrl+V, because count fields drop the clipboard shortcut.
static void pasteInto(QLineEdit *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    field->selectAll();
    field->paste(); // what the context menu's "Einfügen" does
}

TEST_F(MainWindowRules, PresentationCheckWarnsWhenLeavingTheTabOnly)
{
    showTab(1);
    QLineEdit *perPage = edit("txtMaxPicsPerPage");
    // Emptying the field puts "0" in it, which is outside the allowed 1 to 999.
    retype(perPage, QString());
    ASSERT_EQ(perPage->text(), QStringLiteral("0"));

    // Leaving tab 1 runs the presentation check and shows one error, yet the new tab stays shown.
    showTab(2);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_EQ(
        prompter.shown[0].text,
        QStringLiteral("Bitte geben Sie in alle Felder der Registerkarte \"Präsentation\" ausschliesslich "
                       "Ganzzahlen zwischen 1 und 999 an."));
    EXPECT_EQ(window->tabs()->currentIndex(), 2) << "the tab change is not undone";

    // Returning to the faulty tab shows nothing; with "12" the field is valid again, so leaving
    // for tab 3 adds no message.
    showTab(1);
    EXPECT_EQ(prompter.shown.size(), 1) << "coming back to the tab shows nothing";
    retype(perPage, QStringLiteral("12"));
    showTab(3);
    EXPECT_EQ(prompter.shown.size(), 1);
}

TEST_F(MainWindowRules, OnlyTheShownTabsFrameIsEnabledAndEnterGeneratesOnlyOnErstellen)
{
    QSignalSpy generate(window->createButton(), &QPushButton::clicked);
    // Revisits tab 3 after tab 0, so enabling and the default button also follow a change back.
    for (int tab : {1, 2, 3, 0, 3}) {
        showTab(tab);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window->tabs()->widget(i)->isEnabled(), i == tab) << "tab " << tab << " frame " << i;
        // Only on tab 3 is the create button the default one that Return clicks.
        EXPECT_EQ(window->createButton()->isDefault(), tab == 3);
    }
    showTab(1);
    // Return in a field of tab 1 must click nothing; the count of exactly one click below proves
    // it.
    QTest::keyClick(edit("txtLinkWeb"), Qt::Key_Return);
    showTab(3);
    QTest::keyClick(edit("txtBaseName"), Qt::Key_Return);
    EXPECT_TRUE(generate.wait(2000));
    EXPECT_EQ(generate.size(), 1);
}

TEST_F(MainWindowRules, CountFieldsTakeDigitsOnlyAndKeepTheLastAcceptedText)
{
    showTab(1);
    QLineEdit *perPage = edit("txtMaxPicsPerPage");
    retype(perPage, QStringLiteral("12"));
    // Typed letters are refused, so "12" stays.
    QTest::keyClicks(perPage, QStringLiteral("x"));
    EXPECT_EQ(perPage->text(), QStringLiteral("12")) << "a letter never reaches the field";

    QApplication::clipboard()->setText(QStringLiteral("5"));
    perPage->selectAll();
    QTest::keyClick(perPage, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(perPage->text(), QStringLiteral("12")) << "the clipboard shortcut is dropped";

    pasteInto(perPage, QStringLiteral("1x"));
    EXPECT_EQ(perPage->text(), QStringLiteral("12")) << "text that is no number gives the last accepted one";

    // Points are removed, so "4.5" becomes "45", and that text is stored in the project.
    pasteInto(perPage, QStringLiteral("4.5"));
    EXPECT_EQ(perPage->text(), QStringLiteral("45"));
    EXPECT_EQ(window->project().Settings.txtMaxPicsPerPage, QStringLiteral("45"));

    // With the cursor at the end, two backspaces empty "45"; the rule puts "0" back and selects
    // it.
    perPage->setCursorPosition(2);
    QTest::keyClick(perPage, Qt::Key_Backspace);
    QTest::keyClick(perPage, Qt::Key_Backspace);
    EXPECT_EQ(perPage->text(), QStringLiteral("0"));
    EXPECT_EQ(perPage->selectedText(), QStringLiteral("0")) << "the 0 is selected so a digit replaces it";
    QTest::keyClicks(perPage, QStringLiteral("7"));
    EXPECT_EQ(perPage->text(), QStringLiteral("7"));
    EXPECT_EQ(window->project().Settings.txtMaxPicsPerPage, QStringLiteral("7"));

    // The field holds at most three characters, so of "7" followed by "8899" only "788" remains.
    QTest::keyClicks(perPage, QStringLiteral("8899"));
    EXPECT_EQ(perPage->text(), QStringLiteral("788")) << "at most three characters";
}

TEST_F(MainWindowRules, SecondsFieldTakesAnyKeyButLosesPoints)
{
    showTab(1);
    // The seconds field is enabled only while its check box is checked.
    click(box("chkMetaRef"));
    QLineEdit *seconds = edit("txtMetaRef");
    ASSERT_TRUE(seconds->isEnabled());
    // The point is dropped from "1.5", leaving "15".
    retype(seconds, QStringLiteral("1.5"));
    EXPECT_EQ(seconds->text(), QStringLiteral("15"));
    QTest::keyClicks(seconds, QStringLiteral("a"));
    EXPECT_EQ(seconds->text(), QStringLiteral("15")) << "typed, refused, the last accepted text is back";
    EXPECT_EQ(window->project().Settings.txtMetaRef, QStringLiteral("15"));
}

TEST_F(MainWindowRules, SizeFieldsShareOneLastAcceptedText)
{
    showTab(1);
    QLineEdit *height = edit("txtSize(0)");
    QLineEdit *width = edit("txtSize(1)");
    retype(height, QStringLiteral("120"));
    // The refused paste into the width brings back "120", the text last accepted in the height
    // field, because both share one remembered text.
    pasteInto(width, QStringLiteral("ab"));
    EXPECT_EQ(width->text(), QStringLiteral("120")) << "the refused paste gets the other field's last text";
    pasteInto(width, QStringLiteral("9.5"));
    EXPECT_EQ(width->text(), QStringLiteral("95"));
    EXPECT_EQ(window->project().Settings.txtSize1, QStringLiteral("95"));
    EXPECT_EQ(window->project().Settings.txtSize0, QStringLiteral("120"));

    // The original width field takes input only while originals are converted and their relativity
    // box is checked.
    click(box("chkConvertOPics"));
    click(box("chkORelativity"));
    QLineEdit *originalWidth = edit("txtSize(3)");
    pasteInto(originalWidth, QStringLiteral("12.5"));
    EXPECT_EQ(originalWidth->text(), QStringLiteral("125"));
    // Original sizes allow four characters, so "12345" becomes "1234".
    retype(originalWidth, QStringLiteral("12345"));
    EXPECT_EQ(originalWidth->text(), QStringLiteral("1234")) << "originals take four characters";
    EXPECT_EQ(window->project().Settings.txtSize3, QStringLiteral("1234"));
}

TEST_F(MainWindowRules, RelativityBoxesExcludeEachOther)
{
    showTab(1);
    QCheckBox *widthFollows = box("chkRelativity");
    QCheckBox *heightFollows = box("chkRelativityH2B");
    // With the width following, the width field and its label are disabled.
    click(widthFollows);
    EXPECT_FALSE(edit("txtSize(1)")->isEnabled());
    EXPECT_FALSE(find<QWidget>("lblChoose(4)")->isEnabled());
    // Checking the height box unchecks the width box and moves the disabled field from width to
    // height.
    click(heightFollows);
    EXPECT_EQ(widthFollows->checkState(), Qt::Unchecked);
    EXPECT_EQ(heightFollows->checkState(), Qt::Checked);
    EXPECT_FALSE(edit("txtSize(0)")->isEnabled());
    EXPECT_TRUE(edit("txtSize(1)")->isEnabled());
    EXPECT_EQ(window->project().Settings.chkRelativity, 0);
    EXPECT_EQ(window->project().Settings.chkRelativityH2B, 1);

    // The second size option disables both size fields and both relativity boxes and enables the
    // third size field.
    click(find<QRadioButton>("optSize(1)"));
    EXPECT_EQ(window->project().Settings.optSize, 1);
    for (const char *name : {"txtSize(0)", "txtSize(1)", "chkRelativity", "chkRelativityH2B"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(edit("txtSize(2)")->isEnabled());
    // Back on the first option, the height box still checked keeps the height field disabled.
    click(find<QRadioButton>("optSize(0)"));
    EXPECT_FALSE(edit("txtSize(0)")->isEnabled());
    EXPECT_TRUE(edit("txtSize(1)")->isEnabled());
}

TEST_F(MainWindowRules, ConvertedOriginalsFollowTheirRelativityAndTheCheck)
{
    showTab(1);
    QLineEdit *width = edit("txtSize(3)");
    QLineEdit *height = edit("txtSize(4)");
    EXPECT_FALSE(height->isEnabled()) << "originals are copied in a new project";
    click(box("chkConvertOPics"));
    EXPECT_TRUE(height->isEnabled());
    EXPECT_FALSE(width->isEnabled()) << "the width follows the height";
    EXPECT_TRUE(find<QScrollBar>("scrOPicQuality")->isEnabled());

    // Written straight into the settings, a width of "0" passes the check while the width follows
    // the height.
    window->project().Settings.txtSize3 = QStringLiteral("0");
    EXPECT_TRUE(presentationCheckPasses(window->project().Settings));
    click(box("chkORelativity"));
    EXPECT_TRUE(width->isEnabled());
    // Emptying the now free width stores "0", and leaving the tab then fails the check.
    retype(width, QString());
    EXPECT_EQ(window->project().Settings.txtSize3, QStringLiteral("0"));
    showTab(3);
    ASSERT_EQ(prompter.shown.size(), 1) << "a free width of 0 fails the check";

    showTab(1);
    // Unchecking relativity and then conversion disables the height and the relativity box itself.
    click(box("chkORelativity"));
    click(box("chkConvertOPics"));
    EXPECT_FALSE(height->isEnabled());
    EXPECT_FALSE(box("chkORelativity")->isEnabled());
    // Conversion on again, relativity is still unchecked from before, so the width keeps following
    // the height.
    click(box("chkConvertOPics"));
    EXPECT_FALSE(width->isEnabled()) << "checked again, the width still follows the height";
}

TEST_F(MainWindowRules, SlideshowAndScriptWindowsCascade)
{
    int popupOpened = 0;
    // The hook counts each time the script windows' settings would open.
    window->setPopupSettingsHook([&] { ++popupOpened; });
    showTab(2);
    QCheckBox *newWin = box("chkNewWin");
    QCheckBox *useJS = box("chkUseJS");
    QCheckBox *picInSite = box("chkPicInSite");
    QCheckBox *linkPics = box("chkLinkPics");
    // Script windows are offered only while a new window is checked.
    EXPECT_FALSE(useJS->isEnabled());
    click(newWin);
    ASSERT_TRUE(useJS->isEnabled());
    // Checking script windows opens their settings once and disables picture pages and picture
    // links.
    click(useJS);
    EXPECT_EQ(popupOpened, 1) << "checking script windows opens their settings";
    EXPECT_FALSE(picInSite->isEnabled());
    EXPECT_FALSE(linkPics->isEnabled());

    showTab(1);
    EXPECT_FALSE(edit("txtMetaRef")->isEnabled());
    // Turning on the slideshow on tab 1 clears and disables script windows and brings picture
    // pages back checked, without opening the settings again.
    click(box("chkMetaRef"));
    EXPECT_TRUE(edit("txtMetaRef")->isEnabled());
    showTab(2);
    EXPECT_EQ(useJS->checkState(), Qt::Unchecked);
    EXPECT_FALSE(useJS->isEnabled());
    EXPECT_EQ(picInSite->checkState(), Qt::Checked);
    EXPECT_TRUE(picInSite->isEnabled());
    EXPECT_TRUE(linkPics->isEnabled());
    EXPECT_EQ(popupOpened, 1);
    EXPECT_EQ(window->project().Settings.chkUseJS, 0);
    EXPECT_EQ(window->project().Settings.chkMetaRef, 1);

    // Unchecking picture pages also clears the slideshow and offers script windows again.
    click(picInSite);
    EXPECT_EQ(window->project().Settings.chkMetaRef, 0) << "no picture pages, no slideshow";
    EXPECT_TRUE(useJS->isEnabled()) << "a new window again offers script windows";
    EXPECT_FALSE(linkPics->isEnabled());
    showTab(1);
    EXPECT_EQ(box("chkMetaRef")->checkState(), Qt::Unchecked);
    EXPECT_FALSE(edit("txtMetaRef")->isEnabled());
}

TEST_F(MainWindowRules, UserClicksNeverLeaveABoxNeutral)
{
    showTab(2);
    QCheckBox *border = box("chkToolTips");
    // The neutral state is set by code; each user click after it goes to checked, then alternates
    // between checked and unchecked.
    border->setCheckState(Qt::PartiallyChecked); // only code does this
    click(border);
    EXPECT_EQ(border->checkState(), Qt::Checked);
    click(border);
    EXPECT_EQ(border->checkState(), Qt::Unchecked);
    click(border);
    EXPECT_EQ(border->checkState(), Qt::Checked);
    EXPECT_EQ(window->project().Settings.chkToolTips, 1);
}

TEST_F(MainWindowRules, ModifiedOnlyFromUserEditsAfterLoading)
{
    EXPECT_FALSE(window->project().Modified);
    Project changed = newProject();
    changed.Settings.chkBorder = 1;
    changed.Settings.txtTitle = QStringLiteral("Urlaub");
    changed.Settings.optLanguage = 3;
    // applyValues places a whole project: it is not marked modified, loading is finished and every
    // setting equals the one given.
    window->applyValues(changed);
    EXPECT_FALSE(window->project().Modified) << "placing a project is no edit";
    EXPECT_TRUE(window->project().LoadingFinished);
    EXPECT_EQ(window->project().Settings, changed.Settings);

    QSignalSpy modified(window.get(), &MainWindow::modified);
    showTab(2);
    // A user click marks the project modified, stores the new choice and emits modified at least
    // once.
    click(find<QRadioButton>("optLanguage(1)"));
    EXPECT_TRUE(window->project().Modified);
    EXPECT_EQ(window->project().Settings.optLanguage, 1);
    EXPECT_GE(modified.size(), 1);

    // Placing the project again clears the mark; typing "!" sets it and appends to the placed
    // title.
    window->applyValues(changed);
    EXPECT_FALSE(window->project().Modified);
    QTest::keyClicks(edit("txtTitle"), QStringLiteral("!"));
    EXPECT_TRUE(window->project().Modified);
    EXPECT_EQ(window->project().Settings.txtTitle, QStringLiteral("Urlaub!"));
}

TEST_F(MainWindowRules, FocusSelectsTheWholeText)
{
    showTab(2);
    QLineEdit *title = edit("txtTitle");
    // The window must be active so focus changes reach the field.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    title->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(title->selectedText(), title->text());
    QLineEdit *font = edit("txtFont");
    // QTRY_COMPARE polls, so a selection made after the click's own handling still counts.
    QTest::mouseClick(font, Qt::LeftButton, {}, QPoint(4, font->height() / 2));
    QTRY_COMPARE(font->selectedText(), font->text());
}

TEST_F(MainWindowRules, QualityBarsShowTheQuality)
{
    showTab(1);
    click(box("chkGenThumbnails"));
    auto *bar = find<QScrollBar>("scrTNQuality");
    EXPECT_EQ(edit("txtTNQuality")->text(), QStringLiteral("100"));
    EXPECT_TRUE(edit("txtTNQuality")->isReadOnly());
    // The bar's maximum shows 0; one step back shows 1 and stores -1, so the stored value is the
    // shown quality negated.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(edit("txtTNQuality")->text(), QStringLiteral("0"));
    EXPECT_EQ(window->project().Settings.TNQuality, 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(edit("txtTNQuality")->text(), QStringLiteral("1"));
    EXPECT_EQ(window->project().Settings.TNQuality, -1);
}

TEST_F(MainWindowRules, GenerationDisablesAllButTheGenerateButton)
{
    showTab(3);
    // While generating, only the create button and nothing else on the tab stay enabled, and the
    // tab bar cannot change tabs.
    window->setGenerationControlsEnabled(false);
    EXPECT_TRUE(window->createButton()->isEnabled());
    for (const char *name : {"txtSaveDir", "cmdSaveDir", "txtBaseName", "txtTNPrefix", "lblChoose(13)"})
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(window->tabs()->tabBar()->isEnabled());
    window->setGenerationControlsEnabled(true);
    EXPECT_TRUE(edit("txtSaveDir")->isEnabled());
    EXPECT_TRUE(window->tabs()->tabBar()->isEnabled());
    // Re-enabling leaves a field disabled by its own rule disabled.
    EXPECT_FALSE(edit("txtPattern")->isEnabled()) << "rules' states survive the run";
}
