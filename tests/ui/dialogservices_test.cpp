// SPDX-License-Identifier: GPL-3.0-or-later
#include "modalwatch.h"
#include "scriptedfiledialog.h"
#include "testsupport.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/progressbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

// Several chosen files split into their folder (FilePath) and bare names (FileList), with
// FileTitle empty; a single file fills FileName, FileTitle and FilePath and empties FileList.
TEST(FileDialogService, ResultsOfChoicesAndCancels)
{
    FileDialog d;
    test::ScriptedFileDialog dialogs(d);
    d.Flag_AllowMultiselect = true;

    dialogs.choices << QStringList{"/bilder/a.jpg", "/bilder/b.jpg", "/bilder/c.jpg"};
    d.ShowOpen(nullptr);
    EXPECT_EQ(d.FilePath, QStringLiteral("/bilder"));
    EXPECT_EQ(d.FileList, (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(d.FileTitle.isEmpty());
    EXPECT_TRUE(d.MultiSelect);

    dialogs.choices << QStringList{"/fotos/x.png"};
    d.ShowOpen(nullptr);
    EXPECT_EQ(d.FileName, QStringLiteral("/fotos/x.png"));
    EXPECT_EQ(d.FileTitle, QStringLiteral("x.png"));
    EXPECT_EQ(d.FilePath, QStringLiteral("/fotos"));
    EXPECT_TRUE(d.FileList.isEmpty());
    EXPECT_FALSE(d.MultiSelect);

    dialogs.choices << QStringList{"/wurzel.jpg"};
    d.ShowOpen(nullptr);
    // A file directly in "/" gives an empty FilePath, not "/".
    EXPECT_EQ(d.FilePath, QString()) << "the root folder has the empty folder text";

    d.FileName.clear();
    // An empty list is a cancel: FileName stays empty and FilePath empty, while FileTitle keeps
    // "wurzel.jpg" from the previous choice.
    dialogs.choices << QStringList{};
    d.ShowOpen(nullptr);
    EXPECT_TRUE(d.FileName.isEmpty());
    EXPECT_EQ(d.FilePath, QString());
    EXPECT_EQ(d.FileTitle, QStringLiteral("wurzel.jpg"));

    // A 300-character FileName reaches the dialog cut to 260 characters.
    d.FileName = QString(300, QLatin1Char('n'));
    dialogs.choices << QStringList{};
    d.ShowSave(nullptr);
    EXPECT_EQ(dialogs.requests.last().fileName.size(), 260);
    // Flag_AllowMultiselect is still set here, but the save request turns it off.
    EXPECT_FALSE(dialogs.requests.last().allowMultiselect) << "a save dialog chooses one file";
}

// The filter text is made of description|pattern pairs, each ending in '|'; each pair becomes
// "description (patterns)" with ';' turned into a space, so the JPEG text gives two filters, and
// empty text gives none.
TEST(FileDialogService, FilterTextBecomesNameFilters)
{
    EXPECT_EQ(FileDialog::nameFilters(QStringLiteral("PNG-Dateien (*.png)|*.png|")),
              QStringList{QStringLiteral("PNG-Dateien (*.png) (*.png)")});
    EXPECT_EQ(FileDialog::nameFilters(QStringLiteral("JPEG-Dateien (*.jpeg, *.jpg)|*.jpeg;*.jpg|Alle|*.*|")),
              (QStringList{QStringLiteral("JPEG-Dateien (*.jpeg, *.jpg) (*.jpeg *.jpg)"),
                           QStringLiteral("Alle (*.*)")}));
    EXPECT_TRUE(FileDialog::nameFilters(QString()).isEmpty());
}

// Runs `inspect` on Qt's dialog as soon as it is up; it then accepts or rejects it.
void onNextDialog(std::function<void(QFileDialog *)> inspect)
{
    // The timer's parent is qApp, so it lives beyond the caller's frame; it polls because ShowOpen
    // blocks in the dialog's exec until the dialog closes.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The timer is stopped before inspect runs so it fires only once, and it is deleted later
        // because it is still inside its own timeout slot.
        timer->stop();
        timer->deleteLater();
        inspect(dialog);
    });
    timer->start();
}

// Qt's dialog opened so small that the picture types' filter and longer names were cut.
TEST(FileDialogService, RealDialogOpensLargeEnoughForTheFilterAndNames)
{
    test::TempProgramFolder folder;
    FileDialog d;
    d.Filter = FileDialog::pictureFilter();
    d.InitDir = folder.path();
    QSize size;
    int comboWidth = 0, comboNeeds = 0;
    onNextDialog([&](QFileDialog *dialog) {
        size = dialog->size();
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        comboWidth = types->width();
        comboNeeds = types->fontMetrics().horizontalAdvance(types->currentText());
        dialog->reject();
    });
    d.ShowOpen(nullptr);
    const QFontMetrics metrics(QApplication::font());
    // At least 100 average characters wide and 28 lines tall.
    EXPECT_GE(size.width(), metrics.averageCharWidth() * 100);
    EXPECT_GE(size.height(), metrics.height() * 28);
    // Where the screen is too narrow for the whole filter, the dialog takes all it may.
    const int screenAllows = int(QApplication::primaryScreen()->availableGeometry().width() * 0.9);
    // The 1-pixel margin absorbs rounding against 90 % of the screen; a wide enough dialog must
    // show the whole filter text with 20 pixels to spare, and a capped one gives the filter half
    // its width.
    if (size.width() < screenAllows - 1)
        EXPECT_GE(comboWidth, comboNeeds + 20) << "the whole filter text shows";
    else
        EXPECT_GE(comboWidth, screenAllows / 2) << "the filter takes the room the screen gives";
}

// The external converter's dialog offered only "i_view32.exe" and "*.exe", which no program here
// is called; it offers the files without suffix that programs here are.
TEST(FileDialogService, RealDialogListsOnlyRunnablePrograms)
{
    test::TempProgramFolder folder;
    const QString program = folder.file(QStringLiteral("werkzeuge/konverter"));
    // A shell script with the owner's execute bit is a program without suffix; the text file and
    // the subfolder sit beside it.
    ASSERT_TRUE(test::writeFile(program, "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("werkzeuge/notiz.txt")), "x"));
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("werkzeuge/unterordner"))));
    FileDialog d;
    d.Filter = QStringLiteral("Ausführbare Programme (*)|*|");
    d.InitDir = folder.file(QStringLiteral("werkzeuge"));
    d.Flag_ExecutablesOnly = true;
    QStringList listed;
    onNextDialog([&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        // The listing fills in asynchronously, so the test waits for at least the program and the
        // subfolder, then 100 ms more for any late rows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000));
        QTest::qWait(100);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        dialog->reject();
    });
    d.ShowOpen(nullptr);
    EXPECT_TRUE(listed.contains(QStringLiteral("konverter"))) << "a program without suffix is offered";
    EXPECT_TRUE(listed.contains(QStringLiteral("unterordner")));
}

TEST(FileDialogService, RealDialogSavesWithExtensionAndLaterOpensPlainly)
{
    test::TempProgramFolder folder;
    FileDialog d;
    d.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    d.InitDir = folder.path();
    // With DefaultExt set, typing "urlaub" saves as ".../urlaub.vtmini".
    d.DefaultExt = QStringLiteral("vtmini");
    d.Flag_OverwritePrompt = true;
    d.Flag_FileMustExist = true;

    QStringList shownFilters;
    onNextDialog([&](QFileDialog *dialog) {
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            shownFilters << types->itemText(i);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("urlaub"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    d.ShowSave(nullptr);
    EXPECT_EQ(shownFilters, QStringList{QStringLiteral("Vignettarium-Projektdatei (*.vtmini)")});
    EXPECT_EQ(d.FileName, folder.path() + QStringLiteral("/urlaub.vtmini"));
    // The file must exist because Flag_FileMustExist applies to the open dialog that follows.
    ASSERT_TRUE(test::writeFile(d.FileName, "[Settings]\r\n"));

    // The open dialog that follows must take the existing file without a question or a suffix.
    bool prompted = true;
    // The starting values fail the checks below if the inspect callback never runs.
    QString suffix = QStringLiteral("?");
    onNextDialog([&](QFileDialog *dialog) {
        // This is true only for a save-mode dialog that would still ask before replacing a file.
        prompted = !dialog->testOption(QFileDialog::DontConfirmOverwrite) &&
                   dialog->acceptMode() == QFileDialog::AcceptSave;
        suffix = dialog->defaultSuffix();
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("urlaub.vtmini"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    d.FileName.clear();
    d.ShowOpen(nullptr);
    EXPECT_FALSE(prompted);
    EXPECT_TRUE(suffix.isEmpty());
    EXPECT_EQ(d.FileName, folder.path() + QStringLiteral("/urlaub.vtmini"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no replace question is left open";
}

TEST(FolderDialogService, InstructionStandsAboveTheFolderTree)
{
    test::TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("galerie")));
    FolderDialog dialog;
    dialog.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
    dialog.DefaultPath = folder.path();
    const QString instruction = QStringLiteral("Wählen Sie hier das Verzeichnis, in dem die Bildergalerie "
                                               "erstellt werden soll, und klicken Sie dann auf \"OK\":");
    QString title, shownInstruction, accept, start;
    bool above = false;
    test::whenModalOpens<QDialog>([&](QDialog *frame) {
        title = frame->windowTitle();
        auto *text = frame->findChild<QLabel *>(QStringLiteral("lblInstruction"));
        auto *folders = frame->findChild<QFileDialog *>();
        ASSERT_TRUE(text && folders);
        shownInstruction = text->isVisible() ? text->text() : QString();
        for (QAbstractItemView *tree : folders->findChildren<QAbstractItemView *>())
            if (tree->isVisible())
                above = text->mapTo(frame, QPoint(0, text->height())).y() <= tree->mapTo(frame, QPoint()).y();
        accept = folders->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->text();
        start = folders->directory().absolutePath();
        // Typing the subfolder's name and accepting chooses it, which gives DefaultPath plus
        // "/galerie".
        folders->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("galerie"));
        QMetaObject::invokeMethod(folders, "accept");
    });
    EXPECT_EQ(dialog.BrowseForFolder(nullptr, instruction), folder.path() + QStringLiteral("/galerie"));
    EXPECT_EQ(title, dialog.Caption);
    EXPECT_EQ(shownInstruction, instruction);
    EXPECT_TRUE(above);
    EXPECT_EQ(accept, QStringLiteral("OK")) << "the button the instruction names";
    EXPECT_EQ(start, folder.path());

    // Rejecting the embedded file dialog makes BrowseForFolder return an empty string.
    test::whenModalOpens<QDialog>([](QDialog *frame) { frame->findChild<QFileDialog *>()->reject(); });
    EXPECT_EQ(dialog.BrowseForFolder(nullptr, instruction), QString()) << "a cancel chooses nothing";
}

TEST(ProgressBarService, PositionBetweenMinAndMax)
{
    QWidget container;
    ProgressBar bar;
    bar.create(&container, QRect(5, 6, 200, 20), 0, 100, 0);
    ASSERT_NE(bar.widget(), nullptr);
    EXPECT_EQ(bar.widget()->geometry(), QRect(5, 6, 200, 20));
    struct Step {
        int min, max, value, position;
    };
    // The position is the value's percentage of the range from Min to Max: 15 in 10..20 gives 50;
    // 101 of 200 gives 50 and 103 gives 52; 150 above a Max of 100 leaves the previous 37 in
    // place.
    const Step steps[] = {{0, 100, 37, 37}, {0, 100, 150, 37},  {0, 200, 101, 50}, {0, 200, 103, 52},
                          {10, 20, 15, 50}, {0, 100, 100, 100}, {0, 100, 0, 0}};
    for (const Step &s : steps) {
        bar.Min = s.min;
        bar.Max = s.max;
        bar.setValue(s.value);
        EXPECT_EQ(bar.position(), s.position) << s.value;
    }
    // QPointer turns null when the old bar is deleted, which shows that create replaces it; the
    // last argument is the new bar's starting value.
    QPointer<QProgressBar> first = bar.widget();
    bar.create(&container, QRect(0, 0, 10, 10), 0, 100, 20);
    EXPECT_TRUE(first.isNull()) << "creating again replaces the old bar";
    EXPECT_EQ(bar.position(), 20);
}

TEST(ProgressBarService, TakesThePlaceOfItsPlaceholder)
{
    QWidget container;
    auto *layout = new QVBoxLayout(&container);
    auto *placeholder = new QLabel(&container);
    placeholder->setObjectName(QStringLiteral("lblProgBarPos"));
    QPalette palette = placeholder->palette();
    palette.setColor(QPalette::Window, QColor(224, 224, 224));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    placeholder->setPalette(palette);
    placeholder->setFixedHeight(17);
    layout->addWidget(placeholder);
    container.resize(300, 100);
    container.show();

    ProgressBar bar;
    // createOver hides the placeholder and puts the bar at its index in the layout, with range 0
    // to 100 and value 0.
    bar.createOver(placeholder);
    QProgressBar *w = bar.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(placeholder->isHidden());
    EXPECT_EQ(layout->indexOf(w), 0);
    EXPECT_EQ(w->minimum(), 0);
    EXPECT_EQ(w->maximum(), 100);
    EXPECT_EQ(w->value(), 0);
    // The bar takes the placeholder's fixed height and its background colour, and the
    // placeholder's text colour becomes the bar's highlight colour.
    EXPECT_EQ(w->maximumHeight(), 17);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(w->palette().color(QPalette::Highlight), QColor(0, 0, 128));
}

} // namespace
