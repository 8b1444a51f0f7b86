// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"
#include "project/programfolder.h"
#include "project/projectfile.h"
#include "project/projecthome.h"
#include "project/recentprojects.h"
#include "scriptedfiledialog.h"
#include "testsupport.h"
#include "titlebarclose.h"
#include "ui/help/helpwindow.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;
using Answer = Prompter::Answer;
using Messages = QList<test::ScriptedPrompter::Message>;

namespace {

// The question asked before changes could be lost; tests compare prompter.shown against a list
// that holds it once or not at all.
const QString kQuestion = QStringLiteral("Möchten Sie die vorgenommenen Änderungen speichern?");

// The expected window title. "[*]" is Qt's placeholder for the modified mark, and windowTitle()
// returns it as set, so comparisons include it.
QString titleFor(const QString &file)
{
    return QStringLiteral("Vignettarium Professional - ") + file + QStringLiteral("[*]");
}

// Each test gets a temporary program folder, a scripted prompter and file dialog, and the
// assembled main window. quits counts quitter calls instead of ending the process.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A size remembered by an earlier quit would move the window away from its first place.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                  QStringLiteral("Vignettarium"))
            .remove(QStringLiteral("Hauptfenster"));
        parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        // The quitter only counts, so a quit() that goes on leaves the test running and shows as
        // quits == 1.
        parts.lifecycle->setQuitter([this] { ++quits; });
    }

    // A project file on disk with the given gallery title and one picture.
    QString writeProject(const QString &relative, const QString &title)
    {
        // A project with default settings, the given title and one picture, saved inside the
        // temporary folder. It returns the path it was saved to and reports the save's error text
        // on failure.
        Project p;
        p.Settings = defaultSettings(programFolder());
        p.Settings.txtTitle = title;
        p.Pictures << newPictureEntry(QStringLiteral("/bilder"), QStringLiteral("a.jpg"));
        p.ProjectFile = folder.file(relative);
        QString error;
        EXPECT_TRUE(saveProject(p, programFolder(), &error)) << error.toStdString();
        return p.ProjectFile;
    }
    // Reads the title back from disk, so a test can tell whether a command actually wrote the
    // file.
    QString storedTitle(const QString &file) const
    {
        return loadProjectFile(file, programFolder()).Settings.txtTitle;
    }
    // An edit of the user: the gallery title typed anew.
    void edit(const QString &title)
    {
        // Switches to the tab that holds the field and replaces its text. The ASSERTs end only
        // this helper, not the calling test.
        auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtTitle"));
        ASSERT_NE(field, nullptr);
        for (int i = 0; i < window.tabs()->count(); ++i)
            if (window.tabs()->widget(i)->isAncestorOf(field))
                window.tabs()->setCurrentIndex(i);
        field->selectAll();
        QTest::keyClicks(field, title);
        ASSERT_EQ(window.project().Settings.txtTitle, title);
        ASSERT_TRUE(window.project().Modified);
    }
    // The texts the picture list lstGFX displays, one per row.
    QStringList rows() const
    {
        QStringList texts;
        auto *list = window.findChild<QListView *>(QStringLiteral("lstGFX"));
        for (int i = 0; i < list->model()->rowCount(); ++i)
            texts << list->model()->index(i, 0).data().toString();
        return texts;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    MainWindow window;
    // Built from window.fileDialog(), so it relies on window being declared, and thus constructed,
    // before it.
    test::ScriptedFileDialog dialogs{window.fileDialog()};
    DesktopParts parts;
    int quits = 0;
};

TEST_F(LifecycleTest, StartUpFindsTheProjectToLoad)
{
    // Both files lie inside the temporary folder; eigene is the folder that holds urlaub.vtmini.
    const QString urlaub =
        writeProject(QStringLiteral("Eigene Dateien/urlaub.vtmini"), QStringLiteral("Urlaub"));
    const QString last = writeProject(QStringLiteral("Projekte/a.vtmini"), QStringLiteral("Zuletzt"));
    const QString standard = defaultProjectPath(programFolder());
    const QString eigene = QFileInfo(urlaub).absolutePath();
    struct Case {
        const char *what;
        QStringList arguments;
        QString workingFolder;
        bool lastRemembered;
        QString loaded, title;
    };
    // Case 1 rebuilds the two pieces a launcher makes of a quoted path with a space: the opening
    // quote and "…/Eigene" come first, then "Dateien/urlaub.vtmini" and the closing quote. Case 2
    // is resolved against the working folder. A named file that is missing falls back to the
    // default project even when a last project is remembered.
    const Case cases[] = {
        {"quoted path with a space, split by the launcher",
         {"vignettarium", "\"" + eigene.section('/', 0, -2) + "/Eigene", "Dateien/urlaub.vtmini\""},
         "/",
         true,
         urlaub,
         "Urlaub"},
        {"relative path", {"vignettarium", "\"urlaub.vtmini\""}, eigene, true, urlaub, "Urlaub"},
        {"last project", {"vignettarium"}, eigene, true, last, "Zuletzt"},
        {"missing file named: the default, not the last",
         {"vignettarium", "weg.vtmini"},
         eigene,
         true,
         standard,
         "Meine Bildergalerie"},
        {"nothing at all", {"vignettarium"}, eigene, false, standard, "Meine Bildergalerie"},
    };
    for (const Case &c : cases) {
        // The file is removed before each case; afterwards only cases that remember a last project
        // write one.
        QFile::remove(vtminiFolder(programFolder()) + QStringLiteral("/defaultprj.dat"));
        if (c.lastRemembered) {
            ASSERT_TRUE(writeLastProject(last, programFolder()));
        }
        // Set before startUp, which must clear it without asking anything (checked below and by
        // the silent prompter).
        window.project().Modified = true;
        parts.lifecycle->startUp(c.arguments, c.workingFolder);
        EXPECT_EQ(window.project().ProjectFile, c.loaded) << c.what;
        // The shipped project's path is the program's own business; it reads as a new project.
        EXPECT_EQ(window.windowTitle(),
                  titleFor(c.loaded == standard ? QStringLiteral("Neues Projekt") : c.loaded))
            << c.what;
        EXPECT_EQ(window.project().Settings.txtTitle, c.title) << c.what;
        EXPECT_FALSE(window.project().Modified) << c.what;
        // startUp remembers whatever it loaded as the last project, the default one included.
        EXPECT_EQ(readLastProject(programFolder()), c.loaded) << c.what;
        // The default project shows no pictures; every project written by writeProject shows its
        // one picture "/bilder/a.jpg".
        EXPECT_EQ(rows(), c.loaded == standard ? QStringList() : QStringList{"/bilder/a.jpg"}) << c.what;
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblCountPics"))->text(),
                  QString::number(rows().size()) + QStringLiteral(" Grafiken ausgewählt."));
    }
    EXPECT_FALSE(QFileInfo::exists(standard)) << "loading never writes the default project";
    EXPECT_TRUE(prompter.silent()) << testing::PrintToString(prompter.shown);
}

TEST_F(LifecycleTest, PlacementLeavesRoomForTheAssistant)
{
    struct Case {
        QRect screen;
        QSize window;
        QPoint expected;
    };
    // 1024×768 with 562×400 gives (1024−562)/2 = 231 and (768−400)/2 = 184, the centre. On 800
    // wide the centre would be 119 but 67 is expected. 733 wide gives 0. A screen starting at x =
    // 1920 shifts the first result to 1920 + 231 = 2151.
    const Case cases[] = {
        {{0, 0, 1024, 768}, {562, 400}, {231, 184}},
        {{0, 0, 800, 600}, {562, 400}, {67, 100}},
        {{0, 0, 733, 600}, {562, 400}, {0, 100}},
        {{1920, 0, 1024, 768}, {562, 400}, {2151, 184}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mainWindowPlacement(c.screen, c.window), c.expected);

    parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_EQ(window.pos(), mainWindowPlacement(screen, window.size(), helpWindowSize().width()));
    // QRect::right() is x + width − 1, so right() + 1 is the first column past the screen; the
    // window plus the assistant's width must end at or before it.
    EXPECT_LE(window.x() + window.width() + helpWindowSize().width(), screen.right() + 1);
}

// The three commands that may throw away unsaved changes.
enum class Command { New, Open, Quit };

TEST_F(LifecycleTest, CommandsAskBeforeDiscardingChanges)
{
    // saved says whether the project has a file or was never saved. goesOn is the command's
    // expected result; the two written flags say where the changes should land.
    struct Case {
        const char *what;
        bool modified, saved;
        QList<Answer> answers;
        bool saveDialogChooses; // only asked for a never-saved project after Yes
        bool goesOn, writtenInPlace, writtenElsewhere;
    };
    const Case cases[] = {
        {"unchanged", false, true, {}, false, true, false, false},
        {"Cancel", true, true, {Answer::Cancel}, false, false, false, false},
        {"No", true, true, {Answer::No}, false, true, false, false},
        {"Yes", true, true, {Answer::Yes}, false, true, true, false},
        {"Yes, new project, dialog cancelled", true, false, {Answer::Yes}, false, false, false, false},
        {"Yes, new project, file chosen", true, false, {Answer::Yes}, true, true, false, true},
    };
    const QString other = writeProject(QStringLiteral("other.vtmini"), QStringLiteral("Andere"));
    for (Command command : {Command::New, Command::Open, Command::Quit}) {
        for (const Case &c : cases) {
            // The command's number and the case's name, printed with every failure.
            const std::string tag = std::to_string(int(command)) + " " + c.what;
            // Rewritten with title "Alt" each round, so storedTitle tells whether this round saved
            // in place.
            const QString file = writeProject(QStringLiteral("p.vtmini"), QStringLiteral("Alt"));
            const QString chosen = folder.file(QStringLiteral("neu.vtmini"));
            // Removed so that its existence afterwards shows a save from this round only.
            QFile::remove(chosen);
            // An empty argument plus newProject gives a never-saved project. It is still
            // unmodified at that point, so that newProject asks nothing.
            parts.lifecycle->startUp({"vignettarium", c.saved ? file : QString()}, QDir::currentPath());
            if (!c.saved)
                parts.lifecycle->newProject();
            if (c.modified)
                edit(QStringLiteral("Geaendert"));
            // The scripts are reset after the setup, so only the command's own questions and
            // dialogs are counted.
            prompter.shown.clear();
            prompter.answers = c.answers;
            dialogs.requests.clear();
            dialogs.choices.clear();
            // Choices are queued in the order the dialogs come. A save dialog appears only for a
            // changed never-saved project answered Yes, and its choice goes first. The open
            // dialog's choice is always queued but only Open uses it.
            if (c.modified && !c.saved && c.answers.value(0) == Answer::Yes)
                dialogs.choices << (c.saveDialogChooses ? QStringList{chosen} : QStringList{});
            dialogs.choices << QStringList{other}; // the open dialog
            quits = 0;

            bool wentOn = false;
            switch (command) {
            case Command::New:
                wentOn = parts.lifecycle->newProject();
                EXPECT_EQ(window.project().Settings.txtTitle == QStringLiteral("Meine Bildergalerie"),
                          c.goesOn)
                    << tag;
                // A project that went on, or one that was never saved, is titled "Neues Projekt";
                // a stopped saved project keeps its file's name.
                EXPECT_EQ(window.windowTitle(),
                          c.goesOn || !c.saved ? titleFor(QStringLiteral("Neues Projekt")) : titleFor(file))
                    << tag;
                break;
            case Command::Open:
                wentOn = parts.lifecycle->openProject();
                EXPECT_EQ(window.windowTitle() == titleFor(other), c.goesOn) << tag;
                break;
            case Command::Quit:
                wentOn = parts.lifecycle->quit();
                EXPECT_EQ(quits, c.goesOn ? 1 : 0) << tag;
                break;
            }
            EXPECT_EQ(wentOn, c.goesOn) << tag;
            // Messages(n, q) is a list of n copies of q: the question is asked once exactly when
            // the project was modified.
            EXPECT_EQ(prompter.shown, Messages(c.modified ? 1 : 0, test::questionAsked(kQuestion))) << tag;
            EXPECT_EQ(storedTitle(file), c.writtenInPlace ? "Geaendert" : "Alt") << tag;
            EXPECT_EQ(QFileInfo::exists(chosen), c.writtenElsewhere) << tag;
            if (c.writtenElsewhere) {
                EXPECT_EQ(storedTitle(chosen), QStringLiteral("Geaendert")) << tag;
            }
            // A stopped command must leave the edit in place and still marked modified.
            if (!c.goesOn) {
                EXPECT_TRUE(window.project().Modified) << tag;
                EXPECT_EQ(window.project().Settings.txtTitle, QStringLiteral("Geaendert")) << tag;
            }
            // A new project has no file, fresh settings and no pictures, and the assistant action
            // is checked.
            if (command == Command::New && c.goesOn) {
                EXPECT_FALSE(window.project().Modified) << tag;
                EXPECT_TRUE(window.project().ProjectFile.isEmpty()) << tag;
                EXPECT_EQ(window.project().Settings, newProjectSettings(programFolder())) << tag;
                EXPECT_TRUE(rows().isEmpty()) << tag;
                EXPECT_TRUE(window.actions().ml_ShowWizard->isChecked()) << tag;
            }
        }
    }
}

TEST_F(LifecycleTest, SavingNamesTheFileAndKeepsOpenDialogsPlain)
{
    parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
    // startUp without arguments loads the default project and remembers it, so this is not empty.
    const QString lastBefore = readLastProject(programFolder());
    ASSERT_FALSE(lastBefore.isEmpty());
    parts.lifecycle->newProject();
    EXPECT_EQ(readLastProject(programFolder()), lastBefore) << "a new project leaves the last one remembered";
    edit(QStringLiteral("Neu"));

    // An empty choice stands for a cancelled dialog; the save then fails and the project stays
    // modified and untitled.
    dialogs.choices << QStringList{};
    EXPECT_FALSE(parts.lifecycle->saveProject()) << "a new project is saved under a name";
    ASSERT_EQ(dialogs.requests.size(), 1);
    const FileDialog::Request save = dialogs.requests.first();
    EXPECT_EQ(save.kind, FileDialog::Kind::Save);
    // The filter is written as "description|pattern".
    EXPECT_EQ(save.filter, QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini"));
    EXPECT_EQ(save.defaultExt, QStringLiteral("vtmini"));
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_TRUE(save.fileName.isEmpty());
    EXPECT_EQ(save.initDir, userProjectsFolder()) << "a new project goes among the user's documents";
    EXPECT_TRUE(window.project().Modified);
    EXPECT_EQ(window.windowTitle(), titleFor(QStringLiteral("Neues Projekt")));

    // A name typed without extension gets ".vtmini".
    const QString typed = folder.file(QStringLiteral("Projekte/urlaub"));
    dialogs.choices << QStringList{typed};
    EXPECT_TRUE(parts.lifecycle->saveProject());
    const QString saved = typed + QStringLiteral(".vtmini");
    EXPECT_EQ(window.project().ProjectFile, saved);
    EXPECT_EQ(storedTitle(saved), QStringLiteral("Neu"));
    // Only the file with ".vtmini" appended exists.
    EXPECT_FALSE(QFileInfo::exists(typed));
    EXPECT_FALSE(window.project().Modified);
    EXPECT_EQ(window.windowTitle(), titleFor(saved));
    EXPECT_EQ(readLastProject(programFolder()), saved);
    EXPECT_NE(lastBefore, saved);

    // The next open dialog neither asks before replacing nor adds an extension.
    dialogs.choices << QStringList{};
    window.actions().ml_Open->trigger();
    // Three requests so far: the cancelled save, the chosen save and this open. No question comes
    // first, because the save cleared Modified.
    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(dialogs.requests.last().kind, FileDialog::Kind::Open);
    EXPECT_FALSE(dialogs.requests.last().overwritePrompt);
    EXPECT_TRUE(dialogs.requests.last().defaultExt.isEmpty());
    EXPECT_EQ(window.project().ProjectFile, saved) << "a cancelled open changes nothing";

    // Saving in place needs no dialog.
    edit(QStringLiteral("Wieder"));
    window.actions().ml_Save->trigger();
    // Still three: saving a project that has a file opens no dialog.
    EXPECT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(storedTitle(saved), QStringLiteral("Wieder"));
    EXPECT_FALSE(window.project().Modified);
}

TEST_F(LifecycleTest, SaveDuringARunWritesTheSettingsToo)
{
    const QString file = writeProject(QStringLiteral("p.vtmini"), QStringLiteral("Alt"));
    parts.lifecycle->startUp({"vignettarium", file}, QDir::currentPath());
    edit(QStringLiteral("Im Lauf"));
    // Set only around the save; the save must still write the file.
    window.project().GenerationRunning = true;
    EXPECT_TRUE(parts.lifecycle->saveProject());
    window.project().GenerationRunning = false;
    EXPECT_FALSE(window.project().Modified);
    EXPECT_EQ(storedTitle(file), QStringLiteral("Im Lauf")) << "Modified cleared, so it must be stored";
}

TEST_F(LifecycleTest, FailedSaveNamesTheFileAndKeepsTheProjectModified)
{
    const QString file = writeProject(QStringLiteral("p.vtmini"), QStringLiteral("Alt"));
    parts.lifecycle->startUp({"vignettarium", file}, QDir::currentPath());
    edit(QStringLiteral("Geaendert"));
    // A plain file named "keinordner" makes "keinordner/x.vtmini" impossible to create.
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("keinordner")), "x"));
    const QString impossible = folder.file(QStringLiteral("keinordner")) + QStringLiteral("/x.vtmini");
    dialogs.choices << QStringList{impossible};
    prompter.answers = {Answer::Yes};
    EXPECT_FALSE(parts.lifecycle->saveProjectAs());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown.first().kind, test::ScriptedPrompter::Kind::Error)
        << testing::PrintToString(prompter.shown.first());
    // The error message names the file that could not be written.
    EXPECT_TRUE(prompter.shown.first().text.contains(QStringLiteral("x.vtmini")));
    // After the failure the project keeps its old file, its title and its changes, and the file on
    // disk is untouched.
    EXPECT_TRUE(window.project().Modified);
    EXPECT_EQ(window.project().ProjectFile, file);
    EXPECT_EQ(window.windowTitle(), titleFor(file));
    EXPECT_EQ(storedTitle(file), QStringLiteral("Alt"));

    // Quitting after a failed save must not throw the changes away.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file was: the save cannot write it
    prompter.shown.clear();
    prompter.answers = {Answer::Yes};
    // Yes to the question, and the impossible path for any save dialog, so no save can succeed and
    // quit() must return false.
    dialogs.choices << QStringList{impossible};
    EXPECT_FALSE(parts.lifecycle->quit());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window.project().Modified);
}

// The default project and the others shipped with the program are never overwritten: saving
// one asks for a new place among the user's documents, under its own name.
TEST_F(LifecycleTest, ShippedProjectIsSavedUnderANewName)
{
    const QString standard =
        writeProject(QStringLiteral("vtmini/Standard.vtmini"), QStringLiteral("Vorlage"));
    // The shipped project sits where defaultProjectPath points, so startUp without arguments loads
    // it.
    ASSERT_EQ(standard, defaultProjectPath(programFolder()));
    const QString mine = folder.file(QStringLiteral("Dokumente/meins.vtmini"));
    struct Case {
        const char *what;
        std::function<bool()> command;
        QList<Answer> answers;
    };
    const Case cases[] = {
        {"Projekt speichern (Ctrl+S)", [this] { return parts.lifecycle->saveProject(); }, {}},
        {"B&eenden, Ja", [this] { return parts.lifecycle->quit(); }, {Answer::Yes}},
        {"Neues Projekt, Ja", [this] { return parts.lifecycle->newProject(); }, {Answer::Yes}},
    };
    for (const Case &c : cases) {
        for (const bool chooses : {false, true}) {
            // mine is removed first, so startUp cannot return to it and, as asserted, lands on the
            // shipped project.
            QFile::remove(mine);
            parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
            ASSERT_EQ(window.project().ProjectFile, standard) << c.what;
            edit(QStringLiteral("Meine Reise"));
            dialogs.requests.clear();
            // Either the user's file or an empty choice, which stands for a cancelled dialog.
            dialogs.choices = {chooses ? QStringList{mine} : QStringList{}};
            prompter.answers = c.answers;
            // Each command succeeds exactly when a new place was chosen.
            EXPECT_EQ(c.command(), chooses) << c.what;
            ASSERT_EQ(dialogs.requests.size(), 1) << c.what;
            EXPECT_EQ(dialogs.requests[0].kind, FileDialog::Kind::Save) << c.what;
            EXPECT_EQ(dialogs.requests[0].initDir, userProjectsFolder()) << c.what;
            // The save dialog proposes the shipped file's own name inside the user's projects
            // folder.
            EXPECT_EQ(dialogs.requests[0].fileName, QStringLiteral("Standard.vtmini")) << c.what;
            EXPECT_EQ(storedTitle(standard), QStringLiteral("Vorlage"))
                << c.what << ": the shipped file stays";
            EXPECT_EQ(QFileInfo::exists(mine), chooses) << c.what;
            if (chooses) {
                EXPECT_EQ(storedTitle(mine), QStringLiteral("Meine Reise")) << c.what;
            } else {
                EXPECT_TRUE(window.project().Modified) << c.what;
                EXPECT_EQ(window.project().ProjectFile, standard) << c.what;
            }
        }
    }
    // Once it has a place of its own, it is saved there without a question.
    parts.lifecycle->openProjectFile(mine);
    edit(QStringLiteral("Weiter"));
    dialogs.requests.clear();
    EXPECT_TRUE(parts.lifecycle->saveProject());
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(storedTitle(mine), QStringLiteral("Weiter"));
    // A user's existing file needs no new home; an empty path and a missing file do.
    EXPECT_FALSE(projectNeedsNewHome(mine, programFolder()));
    EXPECT_TRUE(projectNeedsNewHome(QString(), programFolder()));
    EXPECT_TRUE(projectNeedsNewHome(folder.file(QStringLiteral("fehlt.vtmini")), programFolder()));
}

// The program's own end, through the real quitter: every window closes, and the assistant
// goes without the message it gives when the user closes it.
TEST(ProgramEndTest, ClosesTheAssistantWithoutAWord)
{
    // Both ways to end the program, each with and without unsaved changes.
    struct Case {
        const char *what;
        bool byCloseButton, modified;
    };
    const Case cases[] = {
        {"B&eenden", false, false},
        {"B&eenden, changes not saved", false, true},
        {"close button", true, false},
        {"close button, changes not saved", true, true},
    };
    for (const Case &c : cases) {
        test::TempProgramFolder folder;
        // A help file with one entry, so showEntry(0) has something to open.
        ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("help.dat")), "Bilder hinzufügen\r\n"));
        test::ScriptedPrompter prompter;
        // No to the question, so a modified project ends without a save.
        prompter.answers = {Answer::No};
        MainWindow window;
        const DesktopParts parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
        window.show();
        // The window must be exposed before its title-bar close button can be clicked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *help = window.findChild<ContextHelp *>();
        ASSERT_NE(help, nullptr);
        help->showEntry(0);
        ASSERT_NE(help->window(), nullptr);
        ASSERT_TRUE(help->window()->isVisible());
        if (c.modified)
            window.markModified();

        if (c.byCloseButton)
            test::closeByTitleBarButton(&window);
        else
            window.actions().ml_Quit->trigger();
        // qWaitFor processes events until the window is hidden or the wait times out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); })) << c.what;

        // The assistant's window is gone, not just hidden.
        EXPECT_EQ(help->window(), nullptr) << c.what;
        // Only the save question, and only when there were changes; any message from the assistant
        // would appear here too.
        EXPECT_EQ(prompter.shown, Messages(c.modified ? 1 : 0, test::questionAsked(kQuestion))) << c.what;
        for (const QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << c.what << " " << w->objectName().toStdString();
    }
}

} // namespace
