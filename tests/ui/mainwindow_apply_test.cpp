// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow_testkit.h"

#include <QAction>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <map>

using namespace vtm;
using namespace vtm::test;

namespace {

// Every named control's own enabled flag and shown value.
std::map<QString, QString> snapshot(const MainWindow &w)
{
    // Keyed by object name, so two windows are compared control by control, and the ordered map
    // lets one EXPECT_EQ report any control whose state differs; a second widget with the same
    // name overwrites the first.
    std::map<QString, QString> state;
    // findChildren searches recursively, so controls on every tab page and inside nested frames
    // are included.
    for (QWidget *c : w.findChildren<QWidget *>()) {
        // Unnamed widgets and Qt's own "qt_"-prefixed helper children are skipped, since they have
        // no stable name to pair them between two windows.
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // WA_ForceDisabled is set only by the widget's own setEnabled(false), not by a disabled
        // ancestor, so this records each control's own flag whatever tab or frame holds it.
        QString s = c->testAttribute(Qt::WA_ForceDisabled) ? QStringLiteral("off") : QStringLiteral("on");
        // Only these four kinds add a value; combo boxes, swatches and other controls contribute
        // just their enabled flag. checkState is stored as an int so a partly checked box (1)
        // differs from unchecked (0) and checked (2).
        if (auto *b = qobject_cast<QCheckBox *>(c))
            s += QStringLiteral(" check=%1").arg(int(b->checkState()));
        else if (auto *r = qobject_cast<QRadioButton *>(c))
            s += QStringLiteral(" chosen=%1").arg(r->isChecked());
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            s += QStringLiteral(" text=") + e->text();
        else if (auto *bar = qobject_cast<QScrollBar *>(c))
            s += QStringLiteral(" value=%1").arg(bar->value());
        // The value string is, for example, "off check=2" for a disabled, checked box.
        state[c->objectName()] = s;
    }
    return state;
}

// Starts from the defaults and sets all 20 listed check members and all 4 listed option members to
// flag; every other setting keeps its default value.
ProjectSettings allFlags(const QString &programFolder, int flag)
{
    ProjectSettings s = defaultSettings(programFolder);
    // A list of int pointers-to-member lets one loop write each field through s.*f, so adding a
    // field means only adding it to the list.
    for (int ProjectSettings::*f : {&ProjectSettings::chkBorder,        &ProjectSettings::chkBtnPrev,
                                    &ProjectSettings::chkBtnNext,       &ProjectSettings::chkBtnIdx,
                                    &ProjectSettings::chkConvertOPics,  &ProjectSettings::chkGenThumbnails,
                                    &ProjectSettings::chkLinkPics,      &ProjectSettings::chkLinkWeb,
                                    &ProjectSettings::chkMetaRef,       &ProjectSettings::chkNewWin,
                                    &ProjectSettings::chkORelativity,   &ProjectSettings::chkPicInSite,
                                    &ProjectSettings::chkPicsOwnFolder, &ProjectSettings::chkRelativity,
                                    &ProjectSettings::chkRelativityH2B, &ProjectSettings::chkThumbsOnly,
                                    &ProjectSettings::chkToolTips,      &ProjectSettings::chkShowFileName0,
                                    &ProjectSettings::chkShowFileName1, &ProjectSettings::chkUseJS})
        s.*f = flag;
    // With flag 1 each of these radio groups selects its index-1 button, for example optBG(1) and
    // optGFXConverter(1).
    for (int ProjectSettings::*o : {&ProjectSettings::optBG, &ProjectSettings::optGFXConverter,
                                    &ProjectSettings::optPattern, &ProjectSettings::optSize})
        s.*o = flag;
    return s;
}

} // namespace

// Each test gets its own TempProgramFolder, whose path serves as the program folder passed to
// defaultSettings and as the place the tests write files into.
class MainWindowApply : public ::testing::Test {
protected:
    // The external converter choice may ask for its program; nobody answers here.
    static void answerNoDialog(MainWindow &w)
    {
        // Answering every file request with an empty list makes the dialog behave as cancelled
        // without showing anything, so choosing the external converter cannot block.
        w.fileDialog().setBackend([](const FileDialog::Request &) { return QStringList(); });
    }

    // applyValues takes a whole Project, so this wraps the settings into one whose other members
    // keep their defaults.
    Project project(const ProjectSettings &s) const
    {
        Project p;
        p.Settings = s;
        return p;
    }
    TempProgramFolder folder;
};

// Whatever the window showed before, a placed project leaves every control as a fresh window
// that is given the same project: each rule runs even where a value stays the same.
TEST_F(MainWindowApply, EnabledStatesDependOnTheProjectOnly)
{
    const QString home = folder.path();
    ProjectSettings mixed = defaultSettings(home);
    mixed.chkNewWin = 1;
    mixed.chkUseJS = 1;
    mixed.chkThumbsOnly = 1;
    mixed.chkGenThumbnails = 1;
    mixed.chkLinkWeb = 1;
    mixed.optSize = 1;
    mixed.chkRelativity = 1;
    mixed.optBG = 1;
    ProjectSettings slideshow = defaultSettings(home);
    slideshow.chkMetaRef = 1;
    slideshow.chkNewWin = 1;
    slideshow.chkPicInSite = 0;
    // Five projects give five reference windows and 25 before/target pairs, including each project
    // placed after itself, which checks that a rule still runs when no value changes.
    const std::vector<std::pair<const char *, ProjectSettings>> projects = {
        {"defaults", defaultSettings(home)},
        {"all off", allFlags(home, 0)},
        {"all on", allFlags(home, 1)},
        {"mixed", mixed},
        {"slideshow", slideshow}};
    for (const auto &[name, target] : projects) {
        // The reference window is given only the target, so its snapshot shows what the target
        // alone produces.
        MainWindow fresh;
        answerNoDialog(fresh);
        fresh.applyValues(project(target));
        const auto expected = snapshot(fresh);
        for (const auto &[beforeName, before] : projects) {
            // Names the pair, for example "all on then defaults", in any failure message.
            SCOPED_TRACE(std::string(beforeName) + " then " + name);
            MainWindow w;
            answerNoDialog(w);
            w.applyValues(project(before));
            // Placing the target over an earlier project must leave exactly the reference
            // snapshot; any enabled state left over from "before" would show up as a difference.
            w.applyValues(project(target));
            EXPECT_EQ(snapshot(w), expected);
            // Filling the controls fires their change handlers, yet placing a project must not
            // mark it as changed.
            EXPECT_FALSE(w.project().Modified);
        }
    }
}

TEST_F(MainWindowApply, NewProjectLeavesTheDocumentedStates)
{
    MainWindow w;
    answerNoDialog(w);
    w.applyValues(project(defaultSettings(folder.path())));
    // Uses the same own-flag test as snapshot, so a control counts as enabled even when its tab
    // page is disabled.
    const auto enabled = [&w](const char *name) {
        return !w.findChild<QWidget *>(QLatin1String(name))->testAttribute(Qt::WA_ForceDisabled);
    };
    for (const char *name : {"txtSize(0)", "txtSize(1)", "chkRelativity", "chkPicInSite", "chkLinkPics",
                             "chkShowFileName(1)", "cboPattern", "txtBGColor", "picBGColor", "chkLinkWeb"})
        EXPECT_TRUE(enabled(name)) << name;
    for (const char *name :
         {"txtSize(2)", "txtSize(3)", "txtSize(4)", "chkORelativity", "scrOPicQuality", "txtTNQuality",
          "scrTNQuality", "chkThumbsOnly", "txtLinkWeb", "txtMetaRef", "chkUseJS", "txtBtnPrev", "cmdBtnIdx",
          "txtPattern", "cmdPattern", "txtBG", "cmdBG", "txtIrfanView"})
        EXPECT_FALSE(enabled(name)) << name;
    // Default control texts: thumbnail quality 100, black text and white background.
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtTNQuality"))->text(), QStringLiteral("100"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtTextColor"))->text(), QStringLiteral("#000000"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtBGColor"))->text(), QStringLiteral("#FFFFFF"));
    // Placing the defaults must not alter any setting on the way through the controls.
    EXPECT_EQ(w.project().Settings, defaultSettings(folder.path()));
}

TEST_F(MainWindowApply, HooksRunInLoadOrder)
{
    MainWindow w;
    answerNoDialog(w);
    Project p = project(defaultSettings(folder.path()));
    // One picture entry, so the picture hook has a list to compare against.
    p.Pictures = {newPictureEntry(QStringLiteral("/bilder"), QStringLiteral("a.jpg"))};
    // A non-default setting shows that settings are already stored when the picture hook runs.
    p.Settings.chkGFX = 1;
    // false here means the wizard action is triggered with false, recorded as "wizard 0".
    p.Settings.ShowWizard = false;
    p.ProjectFile = QStringLiteral("/projekte/urlaub.vtmini");
    QStringList events;
    // pictureListApplied is expected before loading counts as finished, with the pictures and
    // settings already in the project.
    QObject::connect(&w, &MainWindow::pictureListApplied, &w, [&] {
        EXPECT_FALSE(w.project().LoadingFinished);
        EXPECT_EQ(w.project().Pictures, p.Pictures);
        EXPECT_EQ(w.project().Settings.chkGFX, 1);
        events << QStringLiteral("pictures");
    });
    // Placing a project triggers the wizard action with the stored choice, still before
    // LoadingFinished is set.
    QObject::connect(w.actions().ml_ShowWizard, &QAction::triggered, &w, [&](bool on) {
        EXPECT_FALSE(w.project().LoadingFinished);
        events << QStringLiteral("wizard %1").arg(on);
    });
    // valuesApplied comes last, once LoadingFinished is true.
    QObject::connect(&w, &MainWindow::valuesApplied, &w, [&] {
        EXPECT_TRUE(w.project().LoadingFinished);
        events << QStringLiteral("done");
    });
    w.applyValues(p);
    // Expected order: pictures first, then the wizard choice, then the finished signal.
    EXPECT_EQ(events,
              QStringList({QStringLiteral("pictures"), QStringLiteral("wizard 0"), QStringLiteral("done")}));
    EXPECT_FALSE(w.actions().ml_ShowWizard->isChecked());
    EXPECT_EQ(w.project().ProjectFile, p.ProjectFile);
    p.Settings.ShowWizard = true;
    events.clear();
    // The same project placed again with ShowWizard on triggers the action again, now with true.
    w.applyValues(p);
    // value(1) yields an empty string when fewer than two events arrived, so a missing event fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(events.value(1), QStringLiteral("wizard 1"));
    EXPECT_TRUE(w.actions().ml_ShowWizard->isChecked());
}

TEST_F(MainWindowApply, ValuesWithoutControlsAreKeptAndOddValuesMadeValid)
{
    MainWindow w;
    answerNoDialog(w);
    ProjectSettings s = defaultSettings(folder.path());
    // Server, password, position, status bar and dialog option have no control in these checks;
    // they must pass through applyValues unchanged.
    s.Server = QStringLiteral("ftp.example.org");
    s.Pass = QStringLiteral("geheim");
    s.PosX = QStringLiteral("250");
    s.chkStatusBar = 1;
    s.optDialog = 2;
    // odd keeps those values and adds settings that lie outside what their controls can show.
    ProjectSettings odd = s;
    // Expected results below: chkBorder 5 becomes 1, optSize 7 and optLanguage -1 become 0,
    // TNQuality -150 becomes -100 and OPicQuality 20 becomes 0.
    odd.chkBorder = 5;
    odd.optSize = 7;
    odd.optLanguage = -1;
    odd.TNQuality = -150;
    odd.OPicQuality = 20;
    // 0x1000000 + 255 is 16777471; its low 24 bits are 0x0000FF, so 255 must come back.
    odd.newTextColor = 0x1000000 + 255;
    w.applyValues(project(odd));
    const ProjectSettings &got = w.project().Settings;
    EXPECT_EQ(got.Server, s.Server);
    EXPECT_EQ(got.Pass, s.Pass);
    EXPECT_EQ(got.PosX, s.PosX);
    EXPECT_EQ(got.chkStatusBar, 1);
    EXPECT_EQ(got.optDialog, 2);
    EXPECT_EQ(got.chkBorder, 1);
    EXPECT_EQ(got.optSize, 0);
    EXPECT_EQ(got.optLanguage, 0);
    EXPECT_EQ(got.TNQuality, -100);
    EXPECT_EQ(got.OPicQuality, 0);
    EXPECT_EQ(got.newTextColor, 255) << "only the low 24 bits make the colour text";
}

TEST_F(MainWindowApply, StoredTemplateIsChosenOnlyWhenItsFileExists)
{
    // Two templates sit directly in vtmdesign and one in the sub-folder alt; all are written
    // before the window is built.
    writeFile(folder.file(QStringLiteral("vtmdesign/Standard.vtmdesign")), "<VIGNETTARIUM_SOURCE>");
    writeFile(folder.file(QStringLiteral("vtmdesign/Blau.vtmdesign")), "<VIGNETTARIUM_SOURCE>");
    writeFile(folder.file(QStringLiteral("vtmdesign/alt/Tief.vtmdesign")), "<VIGNETTARIUM_SOURCE>");
    MainWindow w;
    answerNoDialog(w);
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cboPattern"));
    // The list is filled while the window is built, and the file in alt is left out; names appear
    // without their extension, as "Blau" shows.
    EXPECT_EQ(list->count(), 2) << "sub-folders are not searched";
    ProjectSettings s = defaultSettings(folder.path());
    s.cboPattern = QStringLiteral("Blau");
    w.applyValues(project(s));
    EXPECT_EQ(list->currentText(), QStringLiteral("Blau"));
    // A name with no file is not selected; the list keeps "Blau" and the setting is taken back
    // from the list.
    s.cboPattern = QStringLiteral("Fehlt");
    w.applyValues(project(s));
    EXPECT_EQ(list->currentText(), QStringLiteral("Blau"));
    EXPECT_EQ(w.project().Settings.cboPattern, QStringLiteral("Blau"));
}

// A caller that wrote a setting behind the controls' back gets the placed values all the same,
// also where a control already showed the placed value.
TEST_F(MainWindowApply, PlacedSettingsWinOverSettingsWrittenDirectly)
{
    MainWindow w;
    answerNoDialog(w);
    const ProjectSettings defaults = defaultSettings(folder.path());
    w.applyValues(project(defaults));
    // A reference to the window's own settings, so these writes bypass every control.
    ProjectSettings &s = w.project().Settings;
    s.txtTitle = QStringLiteral("Geändert");
    s.txtSize0 = QStringLiteral("12");
    s.newBGColor = 5;
    s.TNQuality = -3;
    s.cboPattern = QStringLiteral("Weg");
    // Modified set by hand must also be cleared by the next placement.
    w.project().Modified = true;
    // The controls already show these defaults, yet each setting must be rewritten from them.
    w.applyValues(project(defaults));
    EXPECT_EQ(w.project().Settings, defaults);
    EXPECT_FALSE(w.project().Modified);
}
