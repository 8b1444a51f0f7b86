// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow_testkit.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>

using namespace vtm;
using namespace vtm::test;

using MainWindowDialogs = WindowTest;

// Pairs of description and patterns, each part ending with '|' and patterns separated by ';'.
static const QString kPictureFilter = QStringLiteral(
    "Alle unterstützten Dateitypen (*.jpeg, *.jpg, *.png, *.bmp, *.gif, *.tif, *.tiff, *.webp, *.heic, *.heif, "
    "*.hif, *.avif)|*.jpeg;*.jpg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.hif;*.avif|"
    "JPEG-Dateien (*.jpeg, *.jpg)|*.jpeg;*.jpg|"
    "PNG-Dateien (*.png)|*.png|Bitmap-Dateien (*.bmp)|*.bmp|GIF-Dateien (*.gif)|*.gif|"
    "TIFF-Dateien (*.tif, *.tiff)|*.tif;*.tiff|WebP-Dateien (*.webp)|*.webp|"
    "HEIC/HEIF-Dateien (*.heic, *.heif, *.hif)|*.heic;*.heif;*.hif|AVIF-Dateien (*.avif)|*.avif|");

TEST_F(MainWindowDialogs, PictureButtonsFillTheirFieldOrEmptyItOnCancel)
{
    showTab(2);
    // Each row gives what enables the button, the button, the field it fills and the start folder
    // expected for its dialog.
    const struct {
        const char *check;
        const char *button;
        const char *field;
        QString initDir;
    } rows[] = {
        {"chkBtnPrev", "cmdBtnPrev", "txtBtnPrev", folder.path() + QStringLiteral("/buttons/")},
        {"chkBtnNext", "cmdBtnNext", "txtBtnNext", folder.path() + QStringLiteral("/buttons/")},
        {"chkBtnIdx", "cmdBtnIdx", "txtBtnIdx", folder.path() + QStringLiteral("/buttons/")},
        {nullptr, "cmdBG", "txtBG", folder.path()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        // The check box, or for the background the picture option, must be on before the button is
        // enabled.
        if (row.check)
            click(box(row.check));
        else
            click(find<QRadioButton>("optBG(1)"));
        auto *button = find<QPushButton>(row.button);
        ASSERT_TRUE(button->isEnabled());
        const QString chosen = folder.file(QStringLiteral("bilder/knopf.png"));
        // Queued answers: the first click gets the chosen file, the second an empty list, which is
        // a cancel.
        fileAnswers = {{chosen}, {}};
        fileRequests.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(edit(row.field)->text(), chosen);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(edit(row.field)->text(), QString()) << "a cancelled dialog empties the field";
        ASSERT_EQ(fileRequests.size(), 2);
        // The second request, made after a choice was already in the field, must look like the
        // first.
        const FileDialog::Request &r = fileRequests[1];
        EXPECT_EQ(r.kind, FileDialog::Kind::Open);
        EXPECT_EQ(r.initDir, row.initDir);
        EXPECT_EQ(r.filter, kPictureFilter);
        EXPECT_TRUE(r.fileName.isEmpty()) << "no name is proposed";
        EXPECT_TRUE(r.fileMustExist);
        EXPECT_FALSE(r.allowMultiselect);
        EXPECT_EQ(r.owner, window.get());
    }
}

TEST_F(MainWindowDialogs, OwnTemplateWithoutSourceTagOffersTheHelp)
{
    // One file carries the source tag and one is plain HTML, so both branches of the check are
    // reached.
    const QString withTag = folder.file(QStringLiteral("vorlagen/gut.html"));
    writeFile(withTag, "<html><body><VIGNETTARIUM_SOURCE></body></html>");
    const QString plain = folder.file(QStringLiteral("vorlagen/schlicht.html"));
    writeFile(plain, "<html><body>Hallo</body></html>");
    const QString question = QStringLiteral(
        "Bei der ausgewählten Datei scheint es sich um keine gültige Vignettarium-Designvorlage zu "
        "handeln. Wenn Sie eigene Vorlagen erstellen möchten, so lesen Sie bitte zunächst den "
        "entsprechenden Abschnitt in der Vignettarium-Hilfedatei.\r\n\r\n"
        "Soll die Vignettarium-Hilfedatei nun geöffnet werden?");
    // The help file that a Yes answer opens lies in the program folder.
    const QString help = folder.path() + QStringLiteral("/help/index.html");
    // For plain HTML the field keeps the file whatever the answer, and only Yes opens the help; a
    // missing file or a cancel empties the field without a question.
    const struct {
        const char *name;
        QStringList chosen;
        Prompter::Answer answer;
        QString expectedField;
        bool asked;
        QStringList opened;
    } rows[] = {
        {"template with the tag", {withTag}, Prompter::Answer::Cancel, withTag, false, {}},
        {"plain HTML, No", {plain}, Prompter::Answer::No, plain, true, {}},
        {"plain HTML, Yes", {plain}, Prompter::Answer::Yes, plain, true, {help}},
        {"plain HTML, Cancel", {plain}, Prompter::Answer::Cancel, plain, true, {}},
        {"missing file",
         {folder.path() + QStringLiteral("/weg.html")},
         Prompter::Answer::Yes,
         QString(),
         false,
         {}},
        {"cancelled", {}, Prompter::Answer::Yes, QString(), false, {}},
    };
    showTab(3);
    // The pattern button is usable only with optPattern(1) chosen.
    click(find<QRadioButton>("optPattern(1)"));
    auto *button = find<QPushButton>("cmdPattern");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompter.shown.clear();
        prompter.answers = {row.answer};
        opener.opened.clear();
        fileRequests.clear();
        // An old value is put in first, so emptying it on a missing file or a cancel can be seen.
        edit("txtPattern")->setText(QStringLiteral("/alt/vorlage.html"));
        fileAnswers = {row.chosen};
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(edit("txtPattern")->text(), row.expectedField);
        EXPECT_EQ(window->project().Settings.txtPattern, row.expectedField);
        ASSERT_EQ(prompter.shown.size(), row.asked ? 1 : 0);
        if (row.asked) {
            EXPECT_EQ(prompter.shown[0].kind, ScriptedPrompter::Kind::Question);
            EXPECT_EQ(prompter.shown[0].text, question);
        }
        EXPECT_EQ(opener.opened, row.opened);
        ASSERT_EQ(fileRequests.size(), 1);
        // Template dialogs start in the program's vtmdesign folder, ending in '/'.
        EXPECT_EQ(fileRequests[0].initDir, folder.path() + QStringLiteral("/vtmdesign/"));
        EXPECT_EQ(fileRequests[0].filter,
                  QStringLiteral(
                      "Alle unterstützten Dateitypen (*.html, *.htm, *.vtmdesign)|*.html;*.htm;*.vtmdesign|"
                      "HTML-Dateien (*.html, *.htm)|*.html;*.htm|"
                      "Vignettarium Design-Dateien (*.vtmdesign)|*.vtmdesign|"));
    }
}

TEST_F(MainWindowDialogs, TargetFolderChangesOnlyWhenOneIsChosen)
{
    showTab(3);
    edit("txtSaveDir")->setText(QStringLiteral("/galerien/alt"));
    // An empty answer means no folder was chosen; unlike the picture buttons, the field keeps its
    // text.
    folderAnswer.clear();
    QTest::mouseClick(find<QPushButton>("cmdSaveDir"), Qt::LeftButton);
    EXPECT_EQ(edit("txtSaveDir")->text(), QStringLiteral("/galerien/alt"));
    ASSERT_EQ(folderRequests.size(), 1);
    EXPECT_EQ(folderRequests[0].caption, QStringLiteral("Verzeichnisauswahl Galerie"));
    EXPECT_EQ(
        folderRequests[0].instruction,
        QStringLiteral("Wählen Sie hier das Verzeichnis, in dem die Bildergalerie erstellt werden soll, "
                       "und klicken Sie dann auf \"OK\":"));
    // The dialog starts at the folder the field currently shows.
    EXPECT_EQ(folderRequests[0].defaultPath, QStringLiteral("/galerien/alt"));
    folderAnswer = QStringLiteral("/galerien/neu");
    QTest::mouseClick(find<QPushButton>("cmdSaveDir"), Qt::LeftButton);
    EXPECT_EQ(edit("txtSaveDir")->text(), QStringLiteral("/galerien/neu"));
    EXPECT_EQ(window->project().Settings.SaveDir, QStringLiteral("/galerien/neu"));
}

TEST_F(MainWindowDialogs, ChoosingTheExternalConverterAsksForAMissingProgram)
{
    const QString program = folder.file(QStringLiteral("tools/i_view32.exe"));
    // The content does not matter; the owner execute bit is what makes the file count as a
    // program.
    writeFile(program, "MZ");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner); // a program
    // The start folder is the text before the file name, keeping its separator style, for example
    // "C:\\Tools\\old\\"; a bare name such as "iview" gets '/' appended, and an empty text starts
    // in /usr/bin.
    const struct {
        const char *name;
        QString before;
        QStringList chosen;
        bool asked;
        QString initDir;
        QString after;
    } rows[] = {
        {"old place, cancelled",
         QStringLiteral("/tools/old/i_view32.exe"),
         {},
         true,
         QStringLiteral("/tools/old/"),
         QStringLiteral("/tools/old/i_view32.exe")},
        {"old place, chosen",
         QStringLiteral("/tools/old/i_view32.exe"),
         {program},
         true,
         QStringLiteral("/tools/old/"),
         program},
        {"backslash path",
         QStringLiteral("C:\\Tools\\old\\i_view32.exe"),
         {},
         true,
         QStringLiteral("C:\\Tools\\old\\"),
         QStringLiteral("C:\\Tools\\old\\i_view32.exe")},
        {"name without folder",
         QStringLiteral("iview"),
         {},
         true,
         QStringLiteral("iview/"),
         QStringLiteral("iview")},
        {"empty: the system's programs", QString(), {}, true, QStringLiteral("/usr/bin"), QString()},
        {"chosen file is gone",
         QString(),
         {folder.path() + QStringLiteral("/weg/i_view32.exe")},
         true,
         QStringLiteral("/usr/bin"),
         QString()},
        {"program exists", program, {}, false, QString(), program},
    };
    showTab(3);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The internal converter is chosen first, so choosing the external one is a real change
        // each row.
        click(find<QRadioButton>("optGFXConverter(0)"));
        edit("txtIrfanView")->setText(row.before);
        fileRequests.clear();
        fileAnswers = {row.chosen};
        click(find<QRadioButton>("optGFXConverter(1)"));
        // A cancel, or a chosen file that does not exist, leaves the earlier text; an existing
        // program is accepted without asking.
        EXPECT_EQ(edit("txtIrfanView")->text(), row.after);
        ASSERT_EQ(fileRequests.size(), row.asked ? 1 : 0);
        if (!row.asked)
            continue;
        EXPECT_EQ(fileRequests[0].initDir, row.initDir);
        // The program's own name, not a Windows program's; every file this user may run.
        EXPECT_EQ(fileRequests[0].fileName, row.before.contains(QStringLiteral("i_view32.exe"))
                                                ? QStringLiteral("i_view32.exe")
                                                : QString());
        EXPECT_EQ(fileRequests[0].filter, QStringLiteral("Ausführbare Programme (*)|*|"));
        EXPECT_TRUE(fileRequests[0].executablesOnly);
        EXPECT_TRUE(fileRequests[0].fileMustExist);
    }

    fileRequests.clear();
    Project external = newProject();
    external.Settings.optGFXConverter = 1;
    external.Settings.txtIrfanView = QStringLiteral("/tools/old/i_view32.exe");
    // Placing a project with a missing program selects the external converter without any dialog.
    window->applyValues(external);
    EXPECT_TRUE(fileRequests.isEmpty()) << "loading never opens the dialog";
    EXPECT_TRUE(edit("txtIrfanView")->isEnabled());
}
