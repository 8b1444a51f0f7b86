#include "modalwatch.h"
#include "testsupport.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/germanqt.h"
#include "ui/widgets/messageprompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTranslator>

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

struct Shown {
    QString window;
    QStringList english;
};

// Opens every standard dialog the program uses and notes the English texts each one shows.
QList<Shown> englishOfEveryStandardDialog(const QString &folder)
{
    QList<Shown> shown;
    auto note = [&shown](QWidget *window) {
        shown << Shown{QString::fromLatin1(window->metaObject()->className()) + " " + window->windowTitle(),
                       englishIn(shownTexts(window))};
    };
    auto noteAndReject = [note](QDialog *dialog) {
        note(dialog);
        dialog->reject();
    };
    FileDialog files;
    files.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    files.InitDir = folder;

    test::whenModalOpens<QFileDialog>(noteAndReject);
    files.ShowOpen(nullptr);

    // Saving onto an existing file asks before replacing it.
    EXPECT_TRUE(test::writeFile(folder + QStringLiteral("/da.vtmini"), "[Settings]\r\n"));
    files.Flag_OverwritePrompt = true;
    test::whenModalOpens<QFileDialog>([note](QFileDialog *dialog) {
        note(dialog);
        test::whenModalOpens<QMessageBox>([note](QMessageBox *question) {
            note(question);
            question->reject();
        });
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("da.vtmini"));
        QMetaObject::invokeMethod(dialog, "accept");
        dialog->reject();
    });
    files.ShowSave(nullptr);

    FolderDialog folders;
    folders.Caption = QStringLiteral("Verzeichnisauswahl Galerie");
    folders.DefaultPath = folder;
    test::whenModalOpens<QDialog>(noteAndReject);
    folders.BrowseForFolder(nullptr, QStringLiteral("Wählen Sie hier das Verzeichnis:"));

    MessageBoxPrompter prompter(nullptr);
    test::whenModalOpens<QMessageBox>(noteAndReject);
    prompter.askYesNoCancel(QStringLiteral("Möchten Sie die vorgenommenen Änderungen speichern?"));
    return shown;
}

void removeQtTranslations()
{
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

TEST(GermanQtTexts, NoStandardDialogShowsAnEnglishText)
{
    test::TempProgramFolder folder;
    // Without Qt's translations the same dialogs speak English: the check sees what it must.
    removeQtTranslations();
    const QList<Shown> english = englishOfEveryStandardDialog(folder.path());
    ASSERT_EQ(english.size(), 5);
    for (const Shown &window : english)
        EXPECT_FALSE(window.english.isEmpty()) << window.window.toStdString();

    ASSERT_TRUE(installGermanQtTexts(*qApp)) << "the distribution's Qt translations are missing";
    const QList<Shown> german = englishOfEveryStandardDialog(folder.path());
    removeQtTranslations();
    ASSERT_EQ(german.size(), 5);
    for (const Shown &window : german)
        EXPECT_TRUE(window.english.isEmpty()) << window.window.toStdString() << ": "
                                              << window.english.join(QStringLiteral(" | ")).toStdString();
}
