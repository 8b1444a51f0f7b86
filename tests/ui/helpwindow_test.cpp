// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpwindow.h"

#include "fakes.h"
#include "imaging/picturetypes.h"
#include "testsupport.h"
#include "titlebarclose.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::RecordingOpener;
using vtm::test::ScriptedPrompter;
using vtm::test::TempProgramFolder;

namespace {

// help.dat with "Eintrag N" on line N, a few lines replaced.
QByteArray helpFile(const QMap<int, QByteArray> &lines, int count = 55)
{
    // Writes count lines, each ending in CRLF; line i is lines[i] if given, otherwise "Eintrag i".
    // For example, helpFile({{3, "x"}}, 5) gives "Eintrag 0" through "Eintrag 2", then "x", then
    // "Eintrag 4".
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += lines.value(i, "Eintrag " + QByteArray::number(i)) + "\r\n";
    return content;
}

// A stand-in for the main window with controls named like the real ones: some with a help
// entry, one frame, and controls without entry inside and outside it.
class FakeMainWindow : public QWidget {
public:
    // The geometry is chosen so that the tests' points are unambiguous. Inside the frame (10, 180,
    // 400 × 150), the unnamed box covers x 10–209 and y 80–129, and the radio button covers x
    // 230–349 and y 90–113. The frame point (350, 120) therefore lies on no child, while (100,
    // 100) lies inside the box.
    FakeMainWindow()
    {
        setObjectName(QStringLiteral("frmMain"));
        resize(500, 400);
        move(40, 30);
        chkGFX = new QCheckBox(QStringLiteral("Unterordner"), this);
        chkGFX->setObjectName(QStringLiteral("chkGFX"));
        chkGFX->setGeometry(10, 10, 150, 24);
        cboPattern = new QComboBox(this);
        // The name differs from the field name on purpose: helpEntryFor maps "cboPattern" to entry
        // 61, so using that name would give the combo box an entry.
        cboPattern->setObjectName(QStringLiteral("cboOhneEintrag")); // a control without an entry
        cboPattern->setGeometry(10, 50, 150, 24);
        lstGFX = new QListView(this);
        lstGFX->setObjectName(QStringLiteral("lstGFX"));
        lstGFX->setGeometry(200, 10, 250, 120);
        // The model is parented to the list view, so it is deleted together with the list.
        lstGFX->setModel(new QStringListModel({QStringLiteral("bild.jpg")}, lstGFX));
        frame = new QGroupBox(QStringLiteral("Zielordner"), this);
        frame->setObjectName(QStringLiteral("Frame10"));
        frame->setGeometry(10, 180, 400, 150);
        txtSaveDir = new QLineEdit(frame);
        txtSaveDir->setObjectName(QStringLiteral("txtSaveDir"));
        txtSaveDir->setGeometry(10, 30, 250, 24);
        // An unnamed container inside the frame belongs to the frame.
        auto *box = new QWidget(frame);
        box->setGeometry(10, 80, 200, 50);
        txtBaseName = new QLineEdit(frame);
        txtBaseName->setObjectName(QStringLiteral("txtBaseName"));
        txtBaseName->setGeometry(280, 30, 100, 24);
        // Buttons track the mouse and pass moves on to their parent.
        optLanguage = new QRadioButton(QStringLiteral("Deutsch"), frame);
        optLanguage->setObjectName(QStringLiteral("optLanguage(0)"));
        optLanguage->setGeometry(230, 90, 120, 24);
    }
    // All of these widgets are children of the window or of the frame, so Qt's parent–child
    // ownership deletes them with the window.
    QCheckBox *chkGFX;
    QComboBox *cboPattern;
    QListView *lstGFX;
    QGroupBox *frame;
    QLineEdit *txtSaveDir;
    QLineEdit *txtBaseName;
    QRadioButton *optLanguage;
};

class ContextHelpTest : public ::testing::Test {
protected:
    // Entries 1, 3, 38 and 40 replace the defaults. According to the tests, lstGFX shows entry 1,
    // chkGFX entry 3, txtBaseName entry 38 and Frame10 entry 40; the "CRLF" markers become line
    // breaks.
    void SetUp() override
    {
        vtm::test::writeFile(folder.file(QStringLiteral("help.dat")),
                             helpFile({{1, "Die Bilderliste"},
                                       {3, "ZeileCRLFzwei"},
                                       {38, "Basisname"},
                                       {40, "Der ZielordnerCRLFCRLFmit Leerzeile"}}));
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    // Moves the pointer to the middle of `widget` (or to `at` inside it).
    void pointTo(QWidget *widget, QPoint at = {})
    {
        // A null point stands for the middle of the widget, so the point (0, 0) itself cannot be
        // targeted.
        const QPoint local = at.isNull() ? widget->rect().center() : at;
        // A move to where the pointer already is makes no event; step beside it first.
        if (QCursor::pos() == widget->mapToGlobal(local))
            QTest::mouseMove(widget, local + QPoint(1, 0));
        QTest::mouseMove(widget, local);
    }
    // When no window is open a placeholder is returned, so a missing window shows up as a readable
    // mismatch instead of a null dereference.
    QString shown() const { return help.window() ? help.window()->text() : QStringLiteral("<kein Fenster>"); }

    TempProgramFolder folder;
    FakeMainWindow main;
    ScriptedPrompter prompter;
    // Declared last, help is constructed after main and prompter and destroyed before them.
    ContextHelp help{&main, prompter};
};

} // namespace

// The steps run in order and depend on each other, because a control without an entry leaves the
// previous text in place. The main window point (480, 380) lies right of the list (which ends at x
// 450) and below the frame (which ends at y 330), so it hits no child.
TEST_F(ContextHelpTest, ShowsTheEntryOfTheControlUnderThePointer)
{
    struct Step {
        const char *where;
        QWidget *widget;
        QPoint at;
        QString expected;
    } steps[] = {
        {"check box", main.chkGFX, {}, QStringLiteral("Zeile\nzwei")},
        {"control without entry keeps the text", main.cboPattern, {}, QStringLiteral("Zeile\nzwei")},
        {"list, over its viewport", main.lstGFX->viewport(), {}, QStringLiteral("Die Bilderliste")},
        {"main window itself keeps the text", &main, QPoint(480, 380), QStringLiteral("Die Bilderliste")},
        {"frame where no child lies", main.frame, QPoint(350, 120),
         QStringLiteral("Der Zielordner\n\nmit Leerzeile")},
        {"back to the check box", main.chkGFX, {}, QStringLiteral("Zeile\nzwei")},
        {"unnamed container inside the frame", main.frame, QPoint(100, 100),
         QStringLiteral("Der Zielordner\n\nmit Leerzeile")},
        {"control with entry inside the frame", main.txtBaseName, {}, QStringLiteral("Basisname")},
        // The frame's entry explains the controls in it that have none of their own.
        {"control without entry inside the frame",
         main.txtSaveDir,
         {},
         QStringLiteral("Der Zielordner\n\nmit Leerzeile")},
        {"back to a control with entry", main.txtBaseName, {}, QStringLiteral("Basisname")},
        {"button without entry inside the frame",
         main.optLanguage,
         {},
         QStringLiteral("Der Zielordner\n\nmit Leerzeile")},
    };
    for (const Step &step : steps) {
        pointTo(step.widget, step.at);
        EXPECT_EQ(shown(), step.expected) << step.where;
    }
    EXPECT_TRUE(prompter.silent());
}

// A dialog over the main window is explained as the main window is; its own buttons have entries
// of their own, found with the dialog's name, and the keyboard stays in the dialog.
TEST_F(ContextHelpTest, ExplainsTheControlsOfTheProgramsDialogsToo)
{
    // 94 lines are written because entries 83 and 89 lie past the default length of 55.
    vtm::test::writeFile(
        folder.file(QStringLiteral("help.dat")),
        helpFile({{3, "Zeile"}, {89, "Abbrechen im Folgedialog"}, {83, "Abbrechen im FTP"}}, 94));
    // The pointer over a window lying above the main one, as the window system reports it.
    const auto moveOver = [](QWidget *widget) {
        const QPoint at = widget->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers the move synchronously to the button, so the assistant's text can be
        // checked immediately afterwards.
        QApplication::sendEvent(widget, &move);
    };
    const auto dialogWith = [this](const char *window) {
        // The dialog is a child of main and deletes itself when closed. Only its Cancel button,
        // the same cmdCancel in every dialog, is returned.
        auto *dialog = new QDialog(&main);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QLatin1String(window));
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), dialog);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        dialog->show();
        return cancel;
    };
    // The same button name gives different entries depending on the dialog's object name: entry 89
    // in frmDialog and entry 83 in frmFTP.
    for (const auto &[window, entry] :
         {std::pair{"frmDialog", "Abbrechen im Folgedialog"}, std::pair{"frmFTP", "Abbrechen im FTP"}}) {
        QPushButton *cancel = dialogWith(window);
        moveOver(cancel);
        EXPECT_EQ(shown(), QLatin1String(entry)) << window;
        cancel->window()->close();
    }
    // A window that is not the program's own (a file dialog of Qt's) is not explained.
    pointTo(main.chkGFX);
    moveOver(dialogWith("QFileDialog"));
    EXPECT_EQ(shown(), QStringLiteral("Zeile"));
}

TEST_F(ContextHelpTest, OpensAtTheMainWindowsRightEdgeAndStaysThere)
{
    // No window exists before any hover, and hovering a control without an entry still opens none;
    // only the first control that has an entry opens it.
    EXPECT_EQ(help.window(), nullptr); // not at start, only when the pointer asks for help
    pointTo(main.cboPattern);
    EXPECT_EQ(help.window(), nullptr);
    pointTo(main.chkGFX);
    ASSERT_NE(help.window(), nullptr);
    const QRect mainFrame = main.frameGeometry();
    EXPECT_EQ(help.window()->frameGeometry().topLeft(),
              QPoint(mainFrame.x() + mainFrame.width(), mainFrame.y()));
    EXPECT_EQ(help.window()->size(), helpWindowSize());
    EXPECT_EQ(help.window()->height(), kHelpWindowSize.height());
    // The title was cut to "Vign… ent": room for it and the title bar's buttons.
    const QFontMetrics metrics(QApplication::font());
    // The width must fit the title's text plus three line heights, which leaves room for the
    // title-bar buttons.
    EXPECT_GE(help.window()->width(),
              metrics.horizontalAdvance(QStringLiteral("Vignettarium-Assistent")) + 3 * metrics.height());
    EXPECT_EQ(help.window()->windowTitle(), QStringLiteral("Vignettarium-Assistent"));
    EXPECT_TRUE(help.window()->isVisible());

    const QPoint placed = help.window()->pos();
    // After the main window moves, a new hover changes only the text; the assistant keeps its
    // first position.
    main.move(main.pos() + QPoint(60, 20));
    pointTo(main.lstGFX->viewport());
    EXPECT_EQ(help.window()->pos(), placed);
}

TEST_F(ContextHelpTest, ReadsTheHelpFileAnewForEachControl)
{
    pointTo(main.chkGFX);
    EXPECT_EQ(shown(), QStringLiteral("Zeile\nzwei"));
    // The rewritten file keeps only entry 3 as custom text. Hovering the combo box in between,
    // which leaves the text unchanged, and then returning to the check box makes the assistant
    // look up entry 3 again, so the new text must appear.
    vtm::test::writeFile(folder.file(QStringLiteral("help.dat")), helpFile({{3, "Neu geschrieben"}}));
    pointTo(main.cboPattern);
    pointTo(main.chkGFX);
    EXPECT_EQ(shown(), QStringLiteral("Neu geschrieben"));
}

TEST_F(ContextHelpTest, SwitchedOffItOpensNothingUntilSwitchedOnAgain)
{
    // Switched off, the assistant opens no window, even over controls that have entries.
    help.setSwitchedOn(false);
    pointTo(main.chkGFX);
    pointTo(main.lstGFX->viewport());
    EXPECT_EQ(help.window(), nullptr);

    help.setSwitchedOn(true);
    pointTo(main.chkGFX, QPoint(5, 5));
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(shown(), QStringLiteral("Zeile\nzwei"));

    // Switching it off in code closes an open window, unlike the title-bar close it shows no
    // message.
    help.setSwitchedOn(false);
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_TRUE(prompter.silent()); // the menu switches it off without a word
}

TEST_F(ContextHelpTest, ClosedByTheUserItSaysHowToGetItBack)
{
    // The spy counts how often the user-close signal is emitted; a close in code must not emit it.
    QSignalSpy switchedOff(&help, &ContextHelp::switchedOffByUser);
    pointTo(main.chkGFX);
    ASSERT_NE(help.window(), nullptr);
    vtm::test::closeByTitleBarButton(help.window());

    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("Der Vignettarium-Assistent wird deaktiviert. Möchten Sie ihn wieder nutzen, so "
                             "aktivieren Sie einfach den Eintrag \"Vignettarium-Assistent anzeigen\" im Menü "
                             "\"?\"."));
    EXPECT_EQ(switchedOff.count(), 1);
    EXPECT_FALSE(help.isSwitchedOn());
    EXPECT_EQ(help.window(), nullptr);
    pointTo(main.lstGFX->viewport());
    EXPECT_EQ(help.window(), nullptr);

    // Switched on again, it comes back beside the main window, wherever that is now.
    main.move(main.pos() + QPoint(30, 40));
    help.setSwitchedOn(true);
    pointTo(main.chkGFX);
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(help.window()->frameGeometry().topLeft(),
              QPoint(main.frameGeometry().x() + main.frameGeometry().width(), main.frameGeometry().y()));
    // Switching the assistant back on and reopening it adds no second message.
    EXPECT_EQ(prompter.shown.size(), 1);
}

TEST_F(ContextHelpTest, ClosingTheMainWindowClosesItWithoutAWord)
{
    pointTo(main.chkGFX);
    ASSERT_NE(help.window(), nullptr);
    main.close();
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_TRUE(prompter.silent());
    // Closing the main window closes the assistant but leaves it switched on, so it is not treated
    // as a user's choice.
    EXPECT_TRUE(help.isSwitchedOn());
}

// With only three lines, entry 1 exists, but entry 38 lies past the end. The window still opens
// and shows an empty text rather than the placeholder. A deleted file also gives an empty text.
TEST_F(ContextHelpTest, MissingOrShortHelpFileGivesAnEmptyText)
{
    vtm::test::writeFile(folder.file(QStringLiteral("help.dat")), helpFile({}, 3));
    pointTo(main.lstGFX->viewport());
    EXPECT_EQ(shown(), QStringLiteral("Eintrag 1"));
    pointTo(main.txtBaseName);
    EXPECT_EQ(shown(), QString());
    QFile::remove(folder.file(QStringLiteral("help.dat")));
    pointTo(main.chkGFX);
    EXPECT_EQ(shown(), QString());
}

// The cases pin down the reader's rules. Only the uppercase marker "CRLF" becomes a line break;
// plain LF also ends a line; a line without a break at the end of the file still counts. An empty
// line, an index past the end or a negative index gives an empty string. UTF-8 and Windows-1252
// input must both decode to the expected text. %BILDTYPEN% is replaced by the list of readable
// picture types.
TEST(HelpEntryText, LinesAndLineBreaks)
{
    TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("help.dat"));
    struct Case {
        const char *name;
        QByteArray content;
        int entry;
        QString expected;
    } cases[] = {
        {"first line", "null\r\neins\r\n", 0, QStringLiteral("null")},
        {"CRLF inside", "null\r\nAaCRLFBbCRLFCRLFCc\r\n", 1, QStringLiteral("Aa\nBb\n\nCc")},
        {"crlf in small letters is text", "Ecrlf\r\n", 0, QStringLiteral("Ecrlf")},
        {"last line without break", "null\r\neins", 1, QStringLiteral("eins")},
        {"line feeds only", "null\neins\nzwei\n", 2, QStringLiteral("zwei")},
        {"empty line", "null\r\n\r\nzwei\r\n", 1, QString()},
        {"past the end", "null\r\neins\r\n", 5, QString()},
        {"negative entry", "null\r\n", -1, QString()},
        {"UTF-8",
         "Gr\xc3\xb6\xc3\x9f"
         "e\r\n",
         0, QStringLiteral("Größe")},
        {"Windows-1252",
         "Gr\xf6\xdf"
         "e \x80\r\n",
         0, QStringLiteral("Größe €")},
        {"empty file", "", 0, QString()},
        {"picture types", "Grafiken (%BILDTYPEN%)\r\n", 0,
         QStringLiteral("Grafiken (JPEG, PNG, BMP, GIF, TIFF, WebP, HEIC oder AVIF)")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(vtm::test::writeFile(path, c.content));
        EXPECT_EQ(helpEntryText(path, c.entry), c.expected) << c.name;
    }
    // A file that does not exist gives an empty string, the same result as an empty file.
    EXPECT_EQ(helpEntryText(folder.file(QStringLiteral("fehlt.dat")), 0), QString());
}

// The shipped help names every picture type the program reads, where it speaks of adding pictures.
TEST(HelpEntryText, ShippedHelpNamesTheReadablePictureTypes)
{
    TempProgramFolder folder;
    // copyAssets places the shipped help files in the temporary program folder, where helpFilePath
    // and htmlHelpPath look for them.
    folder.copyAssets();
    const QString entry = helpEntryText(helpFilePath(), helpEntryFor(QStringLiteral("cmdDir")));
    EXPECT_TRUE(entry.contains(readablePictureTypeNames())) << entry.toStdString();
    const QString html = QString::fromUtf8(vtm::test::readFile(htmlHelpPath()));
    // Each type name must appear as a whole word (between \b boundaries), so a name that only
    // occurs inside a longer word does not count.
    for (const PictureType &type : readablePictureTypes())
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(type.name))))
            << type.name.toStdString();
}

// Array controls map by index: txtSize(3) maps to 44 and txtSize(4) to 43, while a bare "txtSize"
// has no entry. lblChoose(24) and lblChoose(25) share those entries, and frames have entries of
// their own. −1 means no entry, which is also the result for the empty name.
TEST(HelpEntryFor, FramesArraysAndControlsWithoutEntry)
{
    struct Case {
        const char *name;
        int entry;
    } cases[] = {
        {"txtSize(3)", 44},
        {"txtSize(4)", 43},
        {"lblChoose(24)", 44},
        {"lblChoose(25)", 43},
        {"Frame9", 49},
        {"Frame15", 26},
        {"txtOPicQuality", 14},
        {"optGFXConverter(2)", 52},
        {"txtSaveDir", -1},
        {"cmdSaveDir", -1},
        {"cboPattern", 61},
        {"optLanguage(0)", -1},
        {"chkBtnPrev", 27},
        {"txtSize", -1},
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(helpEntryFor(QString::fromLatin1(c.name)), c.entry) << c.name;
}

TEST(HtmlHelp, OpensIndexPageInTheProgramFolder)
{
    TempProgramFolder folder;
    RecordingOpener opener;
    // The opener only records the path it is given; nothing is launched.
    openHtmlHelp(opener);
    EXPECT_EQ(opener.opened, QStringList{folder.path() + QStringLiteral("/help/index.html")});
}
