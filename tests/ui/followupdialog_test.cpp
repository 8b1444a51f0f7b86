// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"
#include "generator/generationrun.h"
#include "project/project.h"
#include "project/projectdocument.h"
#include "testsupport.h"
#include "ui/afterrun/followupdialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::RecordingOpener;

namespace {

// Builds the outcome of a complete run: two pages, and an upload list that starts with the first
// index page. With the default empty failed list, the dialog shows its success texts.
RunOutcome outcome(const QStringList &failed = {})
{
    RunOutcome o;
    o.firstIndexPage = QStringLiteral("/home/anna/Web Galerie/index1.html");
    o.pageCount = 2;
    o.uploadList = {QStringLiteral("/home/anna/Web Galerie/index1.html"),
                    QStringLiteral("/home/anna/Web Galerie/index_img/tn_a.jpg")};
    o.failedFiles = failed;
    return o;
}

// A project saved with the given optDialog value ("" writes no key at all).
struct SavedProject {
    // Declaration order matters here: dir exists before the constructor puts the project file into
    // it, and document is constructed before project binds to document.project().
    QTemporaryDir dir;
    ProjectDocument document;
    Project &project = document.project();
    explicit SavedProject(const QByteArray &stored)
    {
        project.ProjectFile = dir.filePath(QStringLiteral("Urlaub.vtmini"));
        // Writes the INI with CR LF line ends. The [Other] section has its own optDialog=2, so a
        // reader that took the key from the wrong section would select option 2 and fail the cases
        // that expect otherwise.
        QByteArray ini = "[Settings]\r\ncboPattern=Standard\r\n";
        // Only a null array leaves the key out. An empty but non-null array writes "optDialog="
        // with no value.
        if (!stored.isNull())
            ini += "optDialog=" + stored + "\r\n";
        ini += "[FTP]\r\nServer=ftp.example.org\r\n[Other]\r\noptDialog=2\r\n";
        vtm::test::writeFile(project.ProjectFile, ini);
    }
};

int selected(FollowUpDialog &dialog)
{
    // Returns the index of the one checked option, or -1 when none is checked. A second checked
    // option fails the expectation but still overwrites found.
    int found = -1;
    for (int i = 0; i < 3; ++i)
        if (dialog.findChild<QRadioButton *>(QStringLiteral("optMain(%1)").arg(i))->isChecked()) {
            EXPECT_EQ(found, -1) << "two options selected";
            found = i;
        }
    return found;
}

// The lines the label breaks its text into at its present width.
QStringList shownLines(const QLabel *label)
{
    // Lays the label's text out again in a document with the label's font and contents width, then
    // reads the text of every line of every block.
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setPlainText(label->text());
    document.setTextWidth(label->contentsRect().width());
    // Asking for the size forces the layout. Without it, the blocks could report no lines.
    document.size(); // lays the text out
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            lines << block.text()
                         .mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength())
                         .replace(QChar::Nbsp, QLatin1Char(' '));
    }
    return lines;
}

QRadioButton *option(FollowUpDialog &dialog, int i)
{
    // Returns null when no option of that index exists. Callers use the result directly.
    return dialog.findChild<QRadioButton *>(QStringLiteral("optMain(%1)").arg(i));
}

} // namespace

TEST(FollowUpDialog, TextsOfACompleteRun)
{
    ProjectDocument document;
    RecordingOpener opener;
    // A null FTP callback is enough here because nothing is clicked. The absence of lblFailed
    // below belongs to the empty failed list.
    FollowUpDialog dialog(document, outcome(), opener, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vignettarium"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("Die Galerie wurde erfolgreich erstellt."));
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->font().bold());
    EXPECT_EQ(
        dialog.findChild<QLabel *>(QStringLiteral("lblDialog"))->text(),
        QStringLiteral("Sie finden die Galerie unter dem Pfad \"/home/anna/Web Galerie/index1.html\"\n\n"
                       "Was möchten Sie als Nächstes tun?"));
    EXPECT_EQ(option(dialog, 0)->text(), QStringLiteral("Galerie in Browser anzeigen"));
    EXPECT_EQ(option(dialog, 1)->text(), QStringLiteral("Galerie per FTP auf Server übertragen"));
    EXPECT_EQ(option(dialog, 2)->text(), QStringLiteral("Nichts"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblFailed")), nullptr);
}

TEST(FollowUpDialog, PreselectsTheChoiceOfTheSavedProjectFile)
{
    // Each stored text is paired with the option it must preselect. "1.9" gives 1 and " 2 " gives
    // 2: the value is read as a number, with spaces allowed and the fraction dropped. Values
    // outside 0..2, words, an empty value and a missing key all select 0.
    const QList<QPair<QByteArray, int>> cases = {
        {"0", 0}, {"1", 1},  {"2", 2},      {"1.9", 1}, {" 2 ", 2},
        {"7", 0}, {"-1", 0}, {"Nichts", 0}, {"", 0},    {QByteArray(), 0}, // key missing
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored.constData());
        SavedProject saved(stored);
        // An in-memory 2 would select "Nichts" if memory decided. The expected values show that
        // the saved file wins.
        saved.project.Settings.optDialog = 2; // unsaved in-memory choice: the file decides
        RecordingOpener opener;
        FollowUpDialog dialog(saved.document, outcome(), opener, nullptr);
        EXPECT_EQ(selected(dialog), expected);
        // Preselecting from the file is no edit, so the project stays unmodified.
        EXPECT_FALSE(saved.project.Modified);
    }
}

TEST(FollowUpDialog, ANeverSavedProjectSelectsTheBrowser)
{
    ProjectDocument document;
    Project &project = document.project();
    // Without a project file, the in-memory 1 is ignored and the browser option is preselected.
    project.Settings.optDialog = 1;
    RecordingOpener opener;
    FollowUpDialog dialog(document, outcome(), opener, nullptr);
    EXPECT_EQ(selected(dialog), 0);
}

TEST(FollowUpDialog, OkActsOnTheChoiceAndMarksModifiedOnlyWhenItChanged)
{
    struct Case {
        QByteArray stored;
        int chosen;
        bool modified;
    };
    // Modified is expected exactly when the chosen option differs from the stored value. Stored
    // "7" preselects 0, yet choosing 0 still marks the project modified, so the comparison is not
    // made against the preselected option.
    const Case cases[] = {{"0", 0, false}, {"0", 1, true}, {"1", 1, false}, {"1", 2, true},
                          {"2", 2, false}, {"2", 0, true}, {"7", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("stored %1, chosen %2")
                         .arg(QString::fromLatin1(c.stored))
                         .arg(c.chosen)
                         .toStdString());
        SavedProject saved(c.stored);
        saved.project.LoadingFinished = false; // the dialog marks the project modified even then
        RecordingOpener opener;
        QList<QStringList> ftpOpened;
        FollowUpDialog dialog(saved.document, outcome(), opener,
                              [&](const QStringList &files) { ftpOpened << files; });
        dialog.show();
        option(dialog, c.chosen)->click();
        // After OK, option 0 opens the first index page in the opener, option 1 hands the upload
        // list to the FTP callback, and option 2 does neither.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(saved.project.Settings.optDialog, c.chosen);
        EXPECT_EQ(saved.project.Modified, c.modified);
        EXPECT_EQ(opener.opened, c.chosen == 0 ? QStringList{outcome().firstIndexPage} : QStringList());
        EXPECT_EQ(ftpOpened, c.chosen == 1 ? QList<QStringList>{outcome().uploadList} : QList<QStringList>());
    }
}

TEST(FollowUpDialog, DoubleClickOnAnOptionActsAsOk)
{
    SavedProject saved("0");
    RecordingOpener opener;
    QList<QStringList> ftpOpened;
    FollowUpDialog dialog(saved.document, outcome(), opener,
                          [&](const QStringList &files) { ftpOpened << files; });
    dialog.show();
    // A double click selects option 1 and accepts at once. The dialog closes, the FTP callback
    // runs once, and the new choice is stored and marks the project.
    QTest::mouseDClick(option(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ftpOpened.size(), 1);
    EXPECT_EQ(saved.project.Settings.optDialog, 1);
    EXPECT_TRUE(saved.project.Modified);
}

TEST(FollowUpDialog, CancelAndEscapeOpenNothingAndChangeNothing)
{
    // Covers both ways out, Cancel and Escape. Option 2 is clicked first, so a changed selection
    // is present and must be dropped.
    for (const bool escape : {false, true}) {
        SavedProject saved("1");
        RecordingOpener opener;
        int ftpOpened = 0;
        FollowUpDialog dialog(saved.document, outcome(), opener, [&](const QStringList &) { ++ftpOpened; });
        dialog.show();
        option(dialog, 2)->click();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(saved.project.Settings.optDialog, 1);
        EXPECT_FALSE(saved.project.Modified);
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_EQ(ftpOpened, 0);
    }
}

TEST(FollowUpDialog, FailedFilesAreCountedAboveTheOptionsAndListed)
{
    const QStringList failed = {QStringLiteral("/home/anna/Web Galerie/index_img/kaputt.jpg"),
                                QStringLiteral("/home/anna/Web Galerie/index_img/tn_kaputt.jpg")};
    for (const int n : {1, 2}) {
        ProjectDocument document;
        RecordingOpener opener;
        // n = 1 and n = 2 cover the singular and the plural form of the count.
        FollowUpDialog dialog(document, outcome(failed.mid(0, n)), opener, nullptr);
        EXPECT_NE(dialog.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
                  QStringLiteral("Die Galerie wurde erfolgreich erstellt."));
        auto *count = dialog.findChild<QLabel *>(QStringLiteral("lblFailed"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), n == 1 ? QStringLiteral("1 Datei konnte nicht geschrieben werden.")
                                        : QStringLiteral("2 Dateien konnten nicht geschrieben werden."));
        dialog.show();
        QString listed;
        // The timer is queued before the click because the list opens as a modal dialog, and the
        // click only returns once it closes. The timer fires inside that dialog's event loop,
        // reads the list text and rejects the dialog.
        QTimer::singleShot(0, &dialog, [&] {
            auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            listed = list->findChild<QPlainTextEdit *>(QStringLiteral("txtFailedFiles"))->toPlainText();
            list->reject();
        });
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdFailedList")), Qt::LeftButton);
        // The list shows one failed path per line, in the order of the outcome.
        EXPECT_EQ(listed, failed.mid(0, n).join(QLatin1Char('\n')));
        EXPECT_TRUE(dialog.isVisible()); // the list does not close the dialog
    }
}

TEST(FollowUpDialog, FilesTheRunCouldNotWriteAreNotOfferedForUpload)
{
    GenerationReport report;
    report.outcome = GenerationReport::Outcome::Completed;
    report.pageCount = 1;
    report.firstIndexPage = QStringLiteral("/web/index.html");
    report.uploadList = {QStringLiteral("/web/index.html"), QStringLiteral("/web/index_img/tn_a.jpg"),
                         QStringLiteral("/web/index_img/a.jpg")};
    report.failures = {{QStringLiteral("/web/index_img/tn_a.jpg"), QStringLiteral("kein Platz")}};
    // runOutcomeFrom takes failed files out of the upload list and lists them as failed. Here 3
    // files with 1 failure leave 2 to upload, and the order of the rest is kept.
    const RunOutcome o = runOutcomeFrom(report);
    EXPECT_EQ(o.uploadList,
              (QStringList{QStringLiteral("/web/index.html"), QStringLiteral("/web/index_img/a.jpg")}));
    EXPECT_EQ(o.failedFiles, QStringList{QStringLiteral("/web/index_img/tn_a.jpg")});
    EXPECT_EQ(o.firstIndexPage, report.firstIndexPage);
    EXPECT_EQ(o.pageCount, 1);
}

// However long the gallery's path, it shows whole on one line: never broken after its first '/'.
TEST(FollowUpDialog, ThePathStaysWholeOnOneLine)
{
    ProjectDocument document;
    RecordingOpener opener;
    // Three folders: a short one, one with spaces and a non-ASCII letter, and one with '&' and
    // '<...>', which the label must show literally.
    for (const QString &folder :
         {QStringLiteral("/web"), QStringLiteral("/home/anna/Bilder/Urlaub in Südtirol 2024/Galerie"),
          QStringLiteral(
              "/home/anna/Bilder/Familie & Freunde/Hochzeit von Lena <und> Jonas/Galerie für alle")}) {
        RunOutcome o = outcome();
        o.firstIndexPage = folder + QStringLiteral("/index1.html");
        FollowUpDialog dialog(document, o, opener, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto *label = dialog.findChild<QLabel *>(QStringLiteral("lblDialog"));
        const QString path = QLatin1Char('"') + o.firstIndexPage + QLatin1Char('"');
        EXPECT_TRUE(label->text().contains(path)) << path.toStdString();
        const QStringList lines = shownLines(label);
        // The test passes if a single shown line holds the whole quoted path.
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return line.contains(path);
        })) << lines.join(QStringLiteral(" | ")).toStdString();
    }
}
