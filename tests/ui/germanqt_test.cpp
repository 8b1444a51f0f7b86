// SPDX-License-Identifier: GPL-3.0-or-later
#include "germanlocale.h"
#include "modalwatch.h"
#include "testsupport.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/germanqt.h"
#include "ui/widgets/messageprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

// Qt's own English texts of its standard dialogs, without mnemonics and colons.
const QStringList kEnglish = {
    "Open",
    "Save",
    "Cancel",
    "Choose",
    "Yes",
    "No",
    "Close",
    "Look in",
    "File name",
    "Files of type",
    "Back",
    "Forward",
    "Parent Directory",
    "Create New Folder",
    "List View",
    "Detail View",

    "Size",
    "Type",
    "Date Modified",
    "Directory",
    "Folder",
    "New Folder",
    "Apply",
    "Discard",
    "Help",
    "Abort",
    "Retry",
    "Ignore",
    "Save All",
    "Yes to All",
    "No to All",
    "Confirm Save As",
};

// Collects every text a user can read in the window: its title, the text and tooltip of each
// visible button, the text of each visible label and the section titles of the header views.
// Header titles are read from the model because the file dialog's detail columns are not widgets
// of their own. Widgets that are not visible are skipped, so a hidden control's untranslated text
// is not counted.
QStringList shownTexts(const QWidget *window)
{
    QStringList texts{window->windowTitle()};
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isVisible())
            texts << button->text() << button->toolTip();
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible())
            texts << label->text();
    for (const QHeaderView *header : window->findChildren<QHeaderView *>())
        for (int i = 0; header->isVisible() && i < header->count(); ++i)
            texts << header->model()->headerData(i, header->orientation()).toString();
    return texts;
}

// Reduces each text to its bare wording before comparing it whole with kEnglish: mnemonic
// ampersands are removed, the text is trimmed and one trailing colon is dropped, so "&Look in:"
// matches "Look in". A longer text that only contains an English word, such as "Open File", does
// not match. The original text is returned so that a failure message shows exactly what the dialog
// displayed.
QStringList englishIn(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        QString plain = text;
        plain.remove(QLatin1Char('&'));
        plain = plain.trimmed();
        if (plain.endsWith(QLatin1Char(':')))
            plain.chop(1);
        if (kEnglish.contains(plain))
            found << text;
    }
    return found;
}

// One dialog's label (class name and title) and the English texts found in it. An empty list means
// the dialog passed.
struct Shown {
    QString window;
    QStringList english;
};

// Opens every standard dialog the program uses and notes the English texts each one shows.
QList<Shown> englishOfEveryStandardDialog(const QString &folder)
{
    QList<Shown> shown;
    // The runtime class name goes into the label, so a failure names the kind of dialog even when
    // two dialogs share a title.
    auto note = [&shown](QWidget *window) {
        shown << Shown{QString::fromLatin1(window->metaObject()->className()) + " " + window->windowTitle(),
                       englishIn(shownTexts(window))};
    };
    // Rejecting the dialog ends its modal loop, so the Show call that opened it returns and the
    // next dialog can follow.
    auto noteAndReject = [note](QDialog *dialog) {
        note(dialog);
        dialog->reject();
    };
    FileDialog files;
    files.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    files.InitDir = folder;

    // The handler is registered before ShowOpen because ShowOpen blocks inside the modal dialog
    // until the handler has rejected it.
    test::whenModalOpens<QFileDialog>(noteAndReject);
    files.ShowOpen(nullptr);

    // Saving onto an existing file asks before replacing it.
    EXPECT_TRUE(test::writeFile(folder + QStringLiteral("/da.vtmini"), "[Settings]\r\n"));
    // With the overwrite prompt on, accepting the name of the file just written raises the replace
    // question. This adds a third dialog, and the five entries counted by the test are: open,
    // save, replace question, folder choice and yes/no/cancel question.
    files.Flag_OverwritePrompt = true;
    test::whenModalOpens<QFileDialog>([note](QFileDialog *dialog) {
        note(dialog);
        // The question's handler is registered before accept is invoked, because accept opens the
        // question modally and only returns after it is closed.
        test::whenModalOpens<QMessageBox>([note](QMessageBox *question) {
            note(question);
            question->reject();
        });
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("da.vtmini"));
        // Accept acts as if the user had confirmed the typed name. Because the replace question is
        // rejected, the save dialog stays open, and the following reject closes it.
        QMetaObject::invokeMethod(dialog, "accept");
        dialog->reject();
    });
    files.ShowSave(nullptr);

    FolderDialog folders;
    folders.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
    folders.DefaultPath = folder;
    // This matches on QDialog rather than a more specific class, because the handler only needs
    // the QDialog interface.
    test::whenModalOpens<QDialog>(noteAndReject);
    folders.BrowseForFolder(nullptr, QStringLiteral("Wählen Sie hier das Verzeichnis:"));

    MessageBoxPrompter prompter(nullptr);
    test::whenModalOpens<QMessageBox>(noteAndReject);
    prompter.askYesNoCancel(QStringLiteral("Möchten Sie die vorgenommenen Änderungen speichern?"));
    return shown;
}

// Removes and deletes each QTranslator that is a child of the application, so Qt's dialogs fall
// back to their built-in English. Translators that have another parent are not found by this
// search.
void removeQtTranslations()
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

// The first pass, run without translations, proves that the check can see English: each of the
// five dialogs must show at least one text from kEnglish. The second pass, run with the German Qt
// texts installed, must find none in any dialog.
TEST(GermanQtTexts, NoStandardDialogShowsAnEnglishText)
{
    test::TempProgramFolder folder;
    // Without Qt's translations the same dialogs speak English: the check sees what it must.
    removeQtTranslations();
    const QList<Shown> english = englishOfEveryStandardDialog(folder.path());
    // A handler that never fired would leave a dialog unnoted, and the count would fall below
    // five.
    ASSERT_EQ(english.size(), 5);
    for (const Shown &window : english)
        EXPECT_FALSE(window.english.isEmpty()) << window.window.toStdString();

    ASSERT_TRUE(installGermanQtTexts(*qApp)) << "the distribution's Qt translations are missing";
    const QList<Shown> german = englishOfEveryStandardDialog(folder.path());
    // The translators are removed before the assertions, so a failing expectation does not leave
    // German texts installed for later tests.
    removeQtTranslations();
    ASSERT_EQ(german.size(), 5);
    for (const Shown &window : german)
        EXPECT_TRUE(window.english.isEmpty()) << window.window.toStdString() << ": "
                                              << window.english.join(QStringLiteral(" | ")).toStdString();
}

// The program's dates and sizes are German whatever the system speaks (the window tests run under
// the C locale): the file dialog's columns read "13.12.26 07:44" and "2,0 kB", not "13 Dec 2026".
TEST(GermanQtTexts, FileDialogShowsDatesAndSizesInGerman)
{
    // If the system locale were German, German dates and sizes would appear even without the
    // program's locale, and the test would prove nothing.
    ASSERT_NE(QLocale::system().language(), QLocale::German) << "the check needs a system not set to German";
    test::TempProgramFolder folder;
    const QString fotos = folder.file(QStringLiteral("fotos"));
    struct Case {
        QString name;
        qsizetype bytes;
        QString size;
    };
    // The sizes use the German decimal comma with one decimal place, so 2048 bytes read "2,0 kB".
    const Case cases[] = {
        {"a.jpg", 996, "996 Byte"}, {"b.jpg", 2048, "2,0 kB"}, {"c.jpg", 1536000, "1,5 MB"}};
    for (const Case &c : cases) {
        // Each file holds c.bytes copies of 'x'. It is then reopened, because setFileTime needs an
        // open file; the fixed modification time makes the date column predictable.
        ASSERT_TRUE(test::writeFile(fotos + QLatin1Char('/') + c.name, QByteArray(c.bytes, 'x')));
        QFile file(fotos + QLatin1Char('/') + c.name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(7, 44)),
                                     QFileDevice::FileModificationTime));
    }
    // The German locale is set only after the files exist and before the dialog opens. Its
    // destructor restores the previous default when the test ends.
    const test::GermanLocale german;
    FileDialog files;
    files.Filter = FileDialog::pictureFilter();
    files.InitDir = fotos;
    QStringList shown; // name, size and date of each row
    test::whenModalOpens<QFileDialog>([&](QFileDialog *dialog) {
        const auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel *model = view->model();
        // The listing and the files' details arrive from Qt's worker.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return model->rowCount(view->rootIndex()) == 3 &&
                       !model->index(2, 3, view->rootIndex()).data().toString().isEmpty();
            },
            5000));
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList columns;
            // Column 0 holds the name, column 1 the size and column 3 the modification date.
            // Column 2, the file type, is not checked.
            for (int column : {0, 1, 3})
                columns << model->index(row, column, view->rootIndex()).data().toString();
            shown << columns.join(QStringLiteral(" | "));
        }
        dialog->reject();
    });
    files.ShowOpen(nullptr);
    files.resetForTest();
    QStringList expected;
    for (const Case &c : cases)
        expected << c.name + QStringLiteral(" | ") + c.size + QStringLiteral(" | 13.12.26 07:44");
    // The model's row order is not relied on. Sorting makes the order a, b, c, which is the order
    // in which the expected lines are built.
    shown.sort();
    EXPECT_EQ(shown, expected) << shown.join(QStringLiteral("\n")).toStdString();
}
