// SPDX-License-Identifier: GPL-3.0-or-later
#include "../net/ftptestserver.h"
#include "fakes.h"
#include "memorysecretstore.h"
#include "net/secretstore.h"
#include "project/projectfile.h"
#include "testsupport.h"
#include "ui/afterrun/followupdialog.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

// The desktop program's window as main() puts it together, with a gallery ready to be made.
class AfterRunRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        parts = assembleMainWindow(window);
        connectAfterRunDialogs(window, *parts.generation, store);
        parts.lifecycle->setPasswordKeeper(passwordKeeperFor(store));
        window.setPrompter(&prompter);
        window.setOpener(&opener);
        // Index 3 is the tab whose create button the tests click; the window is shown so that the
        // mouse clicks and the modal dialog have a visible window to work on.
        window.tabs()->setCurrentIndex(3);
        window.show();
        ProjectSettings &s = window.project().Settings;
        s = defaultSettings(folder.path());
        // folder.file gives ".../galerie/x", and chopped(2) drops the "/x", which leaves the path
        // of the "galerie" folder written as folder.file writes paths.
        s.SaveDir = folder.file(QStringLiteral("galerie/x")).chopped(2);
        s.optPattern = 1;
        s.txtPattern = folder.file(QStringLiteral("eigen.html"));
        // The own template that optPattern 1 points to holds only the source tag, so the run has
        // as little page text to make as it can.
        test::writeFile(s.txtPattern, "<html><body><VIGNETTARIUM_SOURCE></body></html>");
        QList<PictureEntry> pictures;
        // Two 40 by 30 pictures, "Bild 0 ä.jpg" and "Bild 1 ä.jpg", so that names with spaces and
        // umlauts go through the run.
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("Bild %1 ä.jpg").arg(i);
            ASSERT_TRUE(test::writePicture(folder.file(QStringLiteral("fotos/") + name), 40, 30));
            pictures << newPictureEntry(folder.file(QStringLiteral("fotos")), name);
        }
        // As a loaded project brings them, so that the list's rows know of them.
        parts.pictures->placeValues(s.chkGFX, pictures);
    }

    // Clicks "Galerie erstellen"; `inDialog` runs while the follow-up dialog is open.
    void runAndAnswer(const std::function<void(QDialog &)> &inDialog)
    {
        bool seen = false;
        // The watch is queued before the click because the click may block in the dialog's own
        // event loop, and only a queued timer can run in there.
        QTimer::singleShot(0, &window, [&] { waitForDialog(inDialog, seen); });
        QSignalSpy finished(parts.generation, &GenerationController::runFinished);
        QTest::mouseClick(window.createButton(), Qt::LeftButton);
        // The run may already have finished inside the click, which the size check allows for;
        // otherwise the test waits up to a minute for runFinished.
        ASSERT_TRUE(finished.size() == 1 || finished.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(seen, 30000);
    }
    // Polls every 10 ms until the active modal widget is the QDialog named "frmDialog", passing
    // over any other modal window, and then runs inDialog once.
    void waitForDialog(const std::function<void(QDialog &)> &inDialog, bool &seen)
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("frmDialog")) {
            // inDialog is copied into the next timer because the reference passed in may belong to
            // the timer call that is now ending.
            QTimer::singleShot(10, &window, [&, inDialog] { waitForDialog(inDialog, seen); });
            return;
        }
        // seen is set before inDialog runs, so runAndAnswer's wait ends even if inDialog returns
        // early.
        seen = true;
        inDialog(*dialog);
    }

    // Members are destroyed in reverse order, so the window goes before the prompter, opener and
    // store whose addresses SetUp hands to it.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    test::RecordingOpener opener;
    test::MemorySecretStore store;
    MainWindow window;
    DesktopParts parts;
};

// Returns null when the dialog has no radio button of that number.
QRadioButton *option(QDialog &dialog, int i)
{
    return dialog.findChild<QRadioButton *>(QStringLiteral("optMain(%1)").arg(i));
}

} // namespace

TEST_F(AfterRunRoad, CompletedRunOpensTheFollowUpDialogAndTheBrowserChoiceShowsTheFirstPage)
{
    const QString first = window.project().Settings.SaveDir + QStringLiteral("/index.html");
    runAndAnswer([&](QDialog &dialog) {
        EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("lblDialog"))->text().contains(first));
        EXPECT_TRUE(option(dialog, 0)->isChecked()); // a project never saved
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    // Choosing the browser opens exactly one page, the gallery's index, and stores option 0 in the
    // project.
    EXPECT_EQ(opener.opened, QStringList{first});
    EXPECT_EQ(window.project().Settings.optDialog, 0);
}

TEST_F(AfterRunRoad, FtpChoiceUploadsTheFilesOfTheRun)
{
    test::FtpTestServer server;
    ASSERT_TRUE(server.running());
    ProjectSettings &s = window.project().Settings;
    s.Server = server.address();
    s.User = server.options().user;
    s.ServerDir = QStringLiteral("web/galerie");
    // The store's key joins user and server with '@', the same way as the account the FTP upload
    // logs in with.
    store.passwords[s.User + QLatin1Char('@') + s.Server] = server.options().password;

    FtpAssistant *assistant = nullptr;
    runAndAnswer([&](QDialog &dialog) {
        option(dialog, 1)->click();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // The assistant is looked up while still inside the dialog's callback, right after OK has
        // been clicked.
        assistant = window.findChild<FtpAssistant *>(QStringLiteral("frmFTP"));
    });
    ASSERT_NE(assistant, nullptr);
    // The test server speaks plain FTP: the user agrees to a login that may go out unencrypted.
    QStringList askedPlain;
    assistant->setPlainLoginAsker([&askedPlain](const QString &server) {
        askedPlain << server;
        return PlainLoginAnswer{true, false};
    });
    // Choosing FTP stores option 1 and marks the project as modified, so the choice can be saved.
    EXPECT_EQ(window.project().Settings.optDialog, 1);
    EXPECT_TRUE(window.project().Modified);

    QSignalSpy finished(assistant, &FtpAssistant::uploadFinished);
    // Next leads to the upload page, and only then can the upload button be clicked.
    QTest::mouseClick(assistant->findChild<QPushButton *>(QStringLiteral("cmdNext")), Qt::LeftButton);
    QTest::mouseClick(assistant->findChild<QPushButton *>(QStringLiteral("cmdDownload")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));
    const QStringList files = parts.generation->uploadList();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        // Each uploaded file must sit at the same relative place under the server folder as under
        // SaveDir, with the same bytes.
        const QString relative = QDir(s.SaveDir).relativeFilePath(file);
        EXPECT_TRUE(test::readFile(server.root() + QStringLiteral("/web/galerie/") + relative) ==
                    test::readFile(file))
            << qPrintable(relative);
    }
    // The stored server folder is given a leading slash: "web/galerie" becomes "/web/galerie".
    EXPECT_EQ(s.ServerDir, QStringLiteral("/web/galerie"));
    // No warning, error or information box appeared during the whole upload; on failure the
    // messages are printed.
    EXPECT_TRUE(prompter.silent()) << testing::PrintToString(prompter.shown);
    // The plain login question is asked exactly once, for this server.
    EXPECT_EQ(askedPlain, QStringList{server.address()});
}
