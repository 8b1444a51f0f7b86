// SPDX-License-Identifier: GPL-3.0-or-later
#include "everywindow.h"
#include "germanlocale.h"
#include "modalwatch.h"
#include "testsupport.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/germanqt.h"
#include "ui/widgets/messageprompter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;

// At 100 % and at 150 % text size, every label, box, option and button of every window gets the
// room its whole text needs: nothing is cut at the end or at the bottom.
TEST(EveryWindow, NoTextIsCutAtAnyScale)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    const QFont normal = QApplication::font();
    for (const double scale : {1.0, 1.5}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        int windows = 0;
        test::visitEveryWindow([&](const test::WindowView &view) {
            ++windows;
            const QStringList clipped = test::clippedTexts(view.window);
            EXPECT_TRUE(clipped.isEmpty()) << int(scale * 100) << " %, " << view.name.toStdString() << ":\n  "
                                           << clipped.join(QStringLiteral("\n  ")).toStdString();
        });
        EXPECT_EQ(windows, 14);
    }
    QApplication::setFont(normal);
}

// A file name too long for the FTP status line is shortened in its middle: its start, its end
// and " wird geladen..." stay readable, the whole name is in the tool tip.
TEST(EveryWindow, FtpStatusShortensALongNameInTheMiddle)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    bool seen = false;
    test::visitEveryWindow([&seen](const test::WindowView &view) {
        if (view.name != QLatin1String("ftp-uebertragung"))
            return;
        seen = true;
        const auto *status = view.window->findChild<QLabel *>(QStringLiteral("lblUpload(0)"));
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("tn_sonnen"))) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QStringLiteral("…")));
        EXPECT_TRUE(status->text().endsWith(QStringLiteral("_aus.jpg wird geladen...")));
        EXPECT_EQ(
            status->toolTip(),
            QStringLiteral("tn_sonnenuntergang_ueber_dem_rosengarten_vom_karerpass_aus.jpg wird geladen..."));
    });
    EXPECT_TRUE(seen);
}

// Writes a picture of every window and of the standard dialogs the program opens when
// VTM_SCREENSHOT_DIR names a folder (used for the docs, taken under Xvfb).
TEST(EveryWindow, Screenshots)
{
    const QString target = qEnvironmentVariable("VTM_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "VTM_SCREENSHOT_DIR not set";
    test::TempProgramFolder folder;
    folder.copyAssets();
    ASSERT_TRUE(installGermanQtTexts(*qApp));
    const test::GermanLocale german; // as the program starts
    auto save = [&target](const QString &name, QWidget *window) {
        EXPECT_TRUE(window->grab().save(QDir(target).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    };
    test::visitEveryWindow([&save](const test::WindowView &view) { save(view.name, view.window); });

    // The standard dialogs, German throughout.
    FileDialog files;
    files.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    files.InitDir = folder.path() + QStringLiteral("/vtmini");
    auto shoot = [&save](const QString &name) {
        test::whenModalOpens<QDialog>([&save, name](QDialog *dialog) {
            QTest::qWait(300); // the folder listing arrives from a worker
            save(name, dialog);
            dialog->reject();
        });
    };
    shoot(QStringLiteral("projekt-oeffnen"));
    files.ShowOpen(nullptr);
    FolderDialog folders;
    folders.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
    folders.DefaultPath = folder.path();
    shoot(QStringLiteral("verzeichnisauswahl"));
    folders.BrowseForFolder(nullptr,
                            QStringLiteral("Wählen Sie hier das Verzeichnis, in dem die Bildergalerie "
                                           "erstellt werden soll, und klicken Sie dann auf \"OK\":"));
    MessageBoxPrompter prompter(nullptr);
    shoot(QStringLiteral("frage-speichern"));
    prompter.askYesNoCancel(QStringLiteral("Möchten Sie die vorgenommenen Änderungen speichern?"));
    files.resetForTest();
    folders = FolderDialog();
}
