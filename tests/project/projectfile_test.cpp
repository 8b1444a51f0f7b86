// SPDX-License-Identifier: GPL-3.0-or-later
#include "printers.h"
#include "project/inifile.h"
#include "project/projectfile.h"
#include "project/settingkeys.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace vtm {
namespace {

// A design name with a non-ASCII letter and a blank. addDesign creates its file, so a load keeps
// this name instead of replacing it with the fallback design passed to the loader.
const QString kDesign = QStringLiteral("Herbst Ä");

// Creates vtmdesign/<name>.vtmdesign under the program folder. The loading cases show that
// cboPattern is kept only when such a file exists beside it.
void addDesign(const test::TempProgramFolder &folder, const QString &name)
{
    // ASSERT_TRUE inside a void helper returns only from this helper, not from the calling test,
    // so the caller carries on even after a failed write.
    ASSERT_TRUE(
        test::writeFile(folder.file(QStringLiteral("vtmdesign/") + name + QStringLiteral(".vtmdesign")),
                        "<VIGNETTARIUM_SOURCE>"));
}

// Every setting away from its new-project value, texts with umlauts.
ProjectSettings changedSettings(const QString &programFolder)
{
    // Starts from the new-project values so each change below can be made relative to the key's
    // default.
    ProjectSettings s = defaultSettings(programFolder);
    // Each key of the table gets a value away from its default. SaveLoadSaveKeepsEveryValue
    // asserts that key by key, so a value that happens to equal its default is caught there rather
    // than hiding a key that is never saved.
    for (const SettingKey &key : settingKeys()) {
        switch (key.form) {
        case ValueForm::Flag:
            // A flag holds 0 or 1, so 1 - x swaps it: 0 becomes 1 and 1 becomes 0.
            s.*key.number = 1 - s.*key.number;
            break;
        case ValueForm::Choice:
            // The highest option index. A choice with 4 options becomes 3; if that already is its
            // default, the ASSERT_NE in the round-trip test reports it.
            s.*key.number = key.options - 1;
            break;
        case ValueForm::Quality:
            // -75 lies inside the range the loader keeps (the text-form cases keep -75 and 0 but
            // turn -101 and 75 into -100) and differs from the -100 of a new project.
            s.*key.number = -75;
            break;
        case ValueForm::Colour:
            // With the defaults 0 and 16777215 shown in the layout test, the remainder by 7 is 0
            // in both cases (16777215 = 7 × 2396745). So both colours become 0x12AB34, which
            // differs from each default and stays below 16777216.
            s.*key.number = 0x12AB34 + s.*key.number % 7;
            break;
        case ValueForm::Count:
            // Moves the count to its maximum, or to its minimum when it already sits at the
            // maximum, so the value changes but stays in range. With bounds 1..10, a 3 becomes 10
            // and a 10 becomes 1.
            s.*key.number = s.*key.number == key.maximum ? key.minimum : key.maximum;
            break;
        case ValueForm::Boolean:
            // The parentheses are needed because unary ! binds tighter than .*; without them the !
            // would apply to s itself.
            s.*key.boolean = !(s.*key.boolean);
            break;
        case ValueForm::Text:
        case ValueForm::NumberText:
            // Each text key carries its own name plus umlauts, a euro sign, quotes and a trailing
            // blank. A mix-up between keys, a lost character, a stripped blank or changed quoting
            // therefore shows as a mismatch on that very key; NumberText keys get non-numeric text
            // that must come back unchanged.
            s.*key.text = QStringLiteral("Wert für %1: äöü ß € \"zitiert\" ").arg(QLatin1String(key.key));
            break;
        }
    }
    // Set after the loop so cboPattern names the design file addDesign creates; any other name
    // would load back as the fallback design.
    s.cboPattern = kDesign;
    return s;
}

// Only file, settings and pictures are set; every other member of Project keeps its
// default-constructed value.
Project projectAt(const QString &path, const ProjectSettings &settings, const QList<PictureEntry> &pictures)
{
    Project p;
    p.ProjectFile = path;
    p.Settings = settings;
    p.Pictures = pictures;
    return p;
}

// Covers a CRLF and an empty line inside a description, a null folder, a title with leading and
// trailing blanks, a 5000-character description, a backslash folder, and a title made of =, ; and
// brackets, which look like INI syntax.
QList<PictureEntry> somePictures()
{
    return {
        PictureEntry{QStringLiteral("/home/anna/Bilder"), QStringLiteral("strand.jpg"),
                     QStringLiteral("strand.jpg"), QString()},
        PictureEntry{QStringLiteral("/home/anna/Bilder/Grüße"), QStringLiteral("hafen ä.jpg"),
                     QStringLiteral("Der Hafen"),
                     QStringLiteral("Am Abend\r\nvom Leuchtturm aus\r\n\r\nEnde")},
        PictureEntry{QString(), QStringLiteral("wurzel.png"), QStringLiteral("  Titel mit Rand  "),
                     QString(5000, QChar(u'ß'))},
        PictureEntry{QStringLiteral("C:\\Bilder"), QStringLiteral("alt.jpg"), QStringLiteral("=;[x]"),
                     QStringLiteral("\"in Anführungszeichen\"")},
    };
}

// Mode defaults to Write, so a plain save writes the settings even when the project is marked as
// running.
bool save(const Project &p, const QString &programFolder, SettingsDuringRun mode = SettingsDuringRun::Write)
{
    QString error;
    const bool ok = saveProject(p, programFolder, &error, mode);
    // EXPECT rather than ASSERT: a failed save fails the test and shows its reason, while the
    // returned flag lets the caller decide whether to stop.
    EXPECT_TRUE(ok) << qPrintable(error);
    return ok;
}

TEST(ProjectFile, SaveLoadSaveKeepsEveryValue)
{
    const test::TempProgramFolder folder;
    addDesign(folder, kDesign);
    // Built from the same program folder as the defaults below, so only the deliberate changes
    // differ.
    const ProjectSettings settings = changedSettings(folder.path());
    const ProjectSettings defaults = defaultSettings(folder.path());
    // Checks the test's own premise: a key whose changed value equals its default would pass the
    // round trip even if it were never written or read.
    for (const SettingKey &key : settingKeys())
        ASSERT_NE(storedText(settings, key), storedText(defaults, key)) << key.key;

    const QString path = folder.file(QStringLiteral("vtmini/urlaub.vtmini"));
    ASSERT_TRUE(save(projectAt(path, settings, somePictures()), folder.path()));
    // Kept to compare with the second save. Byte-identical output shows that load and save are
    // exact inverses, down to key order and line ends.
    const QByteArray first = test::readFile(path);

    QString error;
    // The design exists, so the fallback "Vorher" must not show up in the loaded settings.
    const Project loaded = loadProjectFile(path, folder.path(), QStringLiteral("Vorher"), &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(loaded.ProjectFile, path);
    // A loaded project is unmodified and has finished loading. ProjectDocument ignores edits while
    // LoadingFinished is false, so edits after this load are counted.
    EXPECT_FALSE(loaded.Modified);
    EXPECT_TRUE(loaded.LoadingFinished);
    ProjectSettings expected = settings;
    expected.Pass.clear(); // the password never goes into the file
    // The per-key comparison names the failing key; the whole-struct comparison after it also
    // catches fields the key table does not cover.
    for (const SettingKey &key : settingKeys())
        EXPECT_EQ(storedText(loaded.Settings, key), storedText(expected, key)) << key.key;
    EXPECT_EQ(loaded.Settings, expected);
    EXPECT_EQ(loaded.Pictures, somePictures());

    ASSERT_TRUE(save(loaded, folder.path()));
    // The second save of the loaded project must reproduce the first file byte for byte.
    EXPECT_EQ(test::readFile(path), first);
}

TEST(ProjectFile, TenThousandPicturesSurviveARoundTrip)
{
    const test::TempProgramFolder folder;
    QList<PictureEntry> pictures;
    for (int i = 0; i < 10000; ++i) {
        // i / 100 puts 100 pictures into each folder (0..99 in folder 0). i % 3 gives a two-line
        // description to pictures 0, 3, 6 and so on and a null one to all the others, so both
        // kinds alternate in the file.
        pictures.append(PictureEntry{QStringLiteral("/data/fotos/%1").arg(i / 100),
                                     QStringLiteral("bild_%1.jpg").arg(i),
                                     QStringLiteral("Bild Nr. %1 – Ü").arg(i),
                                     i % 3 ? QString() : QStringLiteral("Zeile 1\r\nZeile %1").arg(i)});
    }
    const QString path = folder.file(QStringLiteral("gross.vtmini"));
    ASSERT_TRUE(save(projectAt(path, defaultSettings(folder.path()), pictures), folder.path()));
    // Uses the loader's default arguments for fallback design and error output.
    const Project loaded = loadProjectFile(path, folder.path());
    // ASSERT first so that a size mismatch stops before a comparison of 10000 entries is printed.
    ASSERT_EQ(loaded.Pictures.size(), 10000);
    EXPECT_EQ(loaded.Pictures, pictures);
}

// The file other programs and older versions read: key names, their order, the text forms.
TEST(ProjectFile, NewFileHasTheKnownLayout)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    const QString path = folder.file(QStringLiteral("neu.vtmini"));
    ProjectSettings s = defaultSettings(pf);
    // Set only so that the layout shows the FTP password written as empty.
    s.Pass = QStringLiteral("geheim");
    ASSERT_TRUE(save(projectAt(path, s,
                               {PictureEntry{QStringLiteral("/b"), QStringLiteral("a.jpg"),
                                             QStringLiteral("a.jpg"), QStringLiteral("x\r\ny")}}),
                     pf));
    // Sections come in the order GfxFiles, Settings, FTP, JavaScript, with the keys in the order
    // listed. PF stands for the program folder and each \n for a line end; both are replaced
    // before the comparison.
    const QString expected = QStringLiteral(
        "[GfxFiles]\nCount=1\nFilePath1=/b\nFileName1=a.jpg\nFileTitle1=a.jpg\nFileDesc1=x!NEWLINE!y\n"
        "[Settings]\ncboPattern=\nchkBorder=0\nchkBtnPrev=0\nchkBtnNext=0\nchkBtnIdx=0\nchkConvertOPics=0\n"
        "chkGenThumbnails=0\nchkGFX=0\nchkLinkPics=1\nchkLinkWeb=0\nchkMetaRef=0\nchkNewWin="
        "0\nchkORelativity=1\n"
        "chkPicInSite=1\nchkPicsOwnFolder=1\nchkRelativity=0\nchkRelativityH2B=0\nchkThumbsOnly="
        "0\nchkToolTips=1\n"
        "chkShowFileName0=1\nchkShowFileName1=0\nchkUseJS=0\noptBG=0\nShowWizard=True\noptGFXConverter=0\n"
        "optLanguage=0\noptPattern=0\noptSize=0\nOPicQuality=-100\nTNQuality=-100\ntxtBaseName=index\n"
        "txtBtnIdx=PF/buttons/grau_uebersicht.png\nBGfx=\ntxtBtnNext=PF/buttons/grau_naechstes.png\n"
        "txtBtnPrev=PF/buttons/grau_vorheriges.png\nTextFont=Arial\ntxtIrfanView=\n"
        "txtLinkWeb=https://www.example.org/\ntxtMaxPicsPerLine=3\ntxtMaxPicsPerPage=9\ntxtMetaRef=10\n"
        "txtPattern=\nSaveDir=PF\ntxtSize0=75\ntxtSize1=75\ntxtSize2=25\ntxtSize3=300\ntxtSize4=300\n"
        "newTextColor=0\nnewBGColor=16777215\ntxtTitle=Meine Bildergalerie\ntxtTNPrefix=tn_\noptDialog=0\n"
        "[FTP]\nPass=\nServer=\nServerDir=\nUser=\n" // the password never goes into the file
        "[JavaScript]\nchkAddressBox=0\nchkNavBar=0\nchkResizable=1\nchkScrollBars=0\nchkStatusBar=0\n"
        "PosX=100\nPosY=100\n");
    // After PF becomes the real folder and every \n becomes \r\n, the whole file must match, so
    // every line, the last one included, ends in CRLF.
    EXPECT_EQ(QString::fromUtf8(test::readFile(path)),
              QString(expected)
                  .replace(QStringLiteral("PF"), pf)
                  .replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// A new project's values come from the table's rows; a row's value in any other than its stored
// form (a flag of "yes", a colour of "#FFFFFF") would be dropped and leave the field at 0.
TEST(ProjectFile, EveryTableValueOfANewProjectIsTaken)
{
    // Default-constructed, not defaultSettings(): this checks the values the struct itself starts
    // with.
    const ProjectSettings fresh;
    for (const SettingKey &key : settingKeys()) {
        // The row decides the expected text: its initial text if it has one, otherwise "False" for
        // a boolean field, "0" for a number field and an empty string for a text field. A flag row
        // without an initial text must therefore read "0".
        const QString expected = key.initial   ? QString::fromUtf8(key.initial)
                                 : key.boolean ? QStringLiteral("False")
                                 : key.number  ? QStringLiteral("0")
                                               : QString();
        EXPECT_EQ(storedText(fresh, key), expected) << key.key;
    }
}

// One load scenario: a name for messages, the raw file bytes, and a check run on the loaded
// project.
struct LoadCase {
    const char *name;
    QByteArray file;
    // The check receives defaults built with the same fallback design as the load, so comparisons
    // against them expect "Vorher" for cboPattern.
    std::function<void(const Project &, const ProjectSettings &defaults)> check;
};

void runLoadCases(const test::TempProgramFolder &folder, const std::vector<LoadCase> &cases)
{
    // Built once with the same program folder and fallback as every load below, so untouched
    // settings compare equal.
    const ProjectSettings defaults = defaultSettings(folder.path(), QStringLiteral("Vorher"));
    for (const LoadCase &c : cases) {
        // Every case overwrites the same file, so each load sees only its own bytes.
        const QString path = folder.file(QStringLiteral("fall.vtmini"));
        // A failed write ends this helper and skips the remaining cases.
        ASSERT_TRUE(test::writeFile(path, c.file));
        QString error;
        const Project p = loadProjectFile(path, folder.path(), QStringLiteral("Vorher"), &error);
        // None of these files is refused, so every case expects an empty error.
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << qPrintable(error);
        // SCOPED_TRACE adds the case name to each failure raised inside the check during this
        // iteration.
        SCOPED_TRACE(c.name);
        c.check(p, defaults);
    }
}

TEST(ProjectFile, LoadsPictureListEdgeCases)
{
    const test::TempProgramFolder folder;
    // Builds a check that compares only the number of pictures.
    auto count = [](qsizetype n) {
        return [n](const Project &p, const ProjectSettings &) { EXPECT_EQ(p.Pictures.size(), n); };
    };
    // The cases pin down Count. Blanks around it are ignored, and a fraction is cut (2.9 gives 2).
    // A negative or non-numeric value gives 0. A huge value is cut to the highest numbered entry
    // present: 2000000000 with entries 1 and 2 gives 2, and with no entries it gives 0. The
    // lower-case filedesc2 still counts as entry 2.
    runLoadCases(folder,
                 {
                     {"no picture section", "[Settings]\r\ntxtTitle=x\r\n", count(0)},
                     {"empty file", "",
                      [](const Project &p, const ProjectSettings &d) {
                          EXPECT_TRUE(p.Pictures.isEmpty());
                          // An empty file yields exactly the defaults, fallback design included.
                          EXPECT_EQ(p.Settings, d);
                      }},
                     {"Count above the stored pictures",
                      "[GfxFiles]\r\nCount=3\r\nFilePath1=/a\r\nFileName1=1.jpg\r\nFileName2=2.jpg\r\n",
                      [](const Project &p, const ProjectSettings &) {
                          // Count=3 gives three entries even though the file holds data for only
                          // two.
                          ASSERT_EQ(p.Pictures.size(), 3);
                          // Keys missing from the file leave the fields empty: the first entry has
                          // a folder and a name but no title or description.
                          EXPECT_EQ(p.Pictures[0],
                                    (PictureEntry{QStringLiteral("/a"), QStringLiteral("1.jpg"), {}, {}}));
                          EXPECT_EQ(p.Pictures[1].FileName, QStringLiteral("2.jpg"));
                          // The third entry has no keys at all and equals a default PictureEntry.
                          EXPECT_EQ(p.Pictures[2], PictureEntry{});
                      }},
                     {"Count below the stored pictures",
                      "[GfxFiles]\r\nCount=1\r\nFileName1=1.jpg\r\nFileName2=2.jpg\r\n", count(1)},
                     {"fraction cut", "[GfxFiles]\r\nCount=2.9\r\n", count(2)},
                     {"negative Count", "[GfxFiles]\r\nCount=-4\r\n", count(0)},
                     {"Count no number", "[GfxFiles]\r\nCount=viele\r\n", count(0)},
                     {"Count with blanks", "[GfxFiles]\r\nCount = 2 \r\n", count(2)},
                     {"absurd Count cut to the stored pictures",
                      "[GfxFiles]\r\nCount=2000000000\r\nFileName1=a\r\nfiledesc2=b\r\n", count(2)},
                     {"absurd Count without pictures", "[GfxFiles]\r\nCount=99999999999999\r\n", count(0)},
                     {"descriptions",
                      "[GfxFiles]\r\nCount=3\r\nFileDesc1=a!NEWLINE!b\r\nFileDesc2=!NEWLINE!!NEWLINE!\r\n"
                      "FileDesc3=!newline!\r\n",
                      [](const Project &p, const ProjectSettings &) {
                          ASSERT_EQ(p.Pictures.size(), 3);
                          // !NEWLINE! is turned into CRLF.
                          EXPECT_EQ(p.Pictures[0].FileDesc, QStringLiteral("a\r\nb"));
                          // Adjacent markers each become one CRLF.
                          EXPECT_EQ(p.Pictures[1].FileDesc, QStringLiteral("\r\n\r\n"));
                          // Only the upper-case marker is replaced, although key and section names
                          // match in any case.
                          EXPECT_EQ(p.Pictures[2].FileDesc, QStringLiteral("!newline!"));
                      }},
                     {"names in any case", "[gfxfiles]\r\ncount=1\r\nFILENAME1=a.jpg\r\n",
                      [](const Project &p, const ProjectSettings &) {
                          // Section and key names match regardless of case.
                          ASSERT_EQ(p.Pictures.size(), 1);
                          EXPECT_EQ(p.Pictures[0].FileName, QStringLiteral("a.jpg"));
                      }},
                 });
}

TEST(ProjectFile, LoadsEveryTextFormOfTheSettings)
{
    const test::TempProgramFolder folder;
    addDesign(folder, kDesign);
    // Builds a file with one Settings key and CRLF line ends.
    auto setting = [](const char *key, const char *value) {
        return "[Settings]\r\n" + QByteArray(key) + "=" + QByteArray(value) + "\r\n";
    };
    auto wizard = [](bool expected) {
        return [expected](const Project &p, const ProjectSettings &) {
            EXPECT_EQ(p.Settings.ShowWizard, expected);
        };
    };
    auto number = [](int ProjectSettings::*field, int expected) {
        return [field, expected](const Project &p, const ProjectSettings &) {
            EXPECT_EQ(p.Settings.*field, expected);
        };
    };
    // The file changes nothing, so the settings must equal the defaults.
    auto same = [](const Project &p, const ProjectSettings &d) { EXPECT_EQ(p.Settings, d); };
    using PS = ProjectSettings;
    // These cases show that an invalid value keeps the key's default. A flag other than 0 or 1
    // stays at chkLinkPics' 1, and a choice beyond its options returns to 0. Quality outside
    // -100..0 gives -100, a colour above 16777215 or written as text gives 16777215, and
    // Connections outside 1..8 or non-numeric gives 4. ShowWizard is false only for "False" in any
    // case or a number equal to 0; any other number is true, and anything else keeps True.
    runLoadCases(
        folder,
        {
            {"ShowWizard missing", setting("txtTitle", "x"), wizard(true)},
            {"ShowWizard False", setting("ShowWizard", "False"), wizard(false)},
            {"ShowWizard any case", setting("ShowWizard", "fALSE"), wizard(false)},
            {"ShowWizard TRUE", setting("ShowWizard", "TRUE"), wizard(true)},
            {"ShowWizard 0", setting("ShowWizard", "0"), wizard(false)},
            {"ShowWizard 0.0", setting("ShowWizard", "0.0"), wizard(false)},
            {"ShowWizard -1", setting("ShowWizard", "-1"), wizard(true)},
            {"ShowWizard 2.5", setting("ShowWizard", "2.5"), wizard(true)},
            {"ShowWizard empty", setting("ShowWizard", ""), wizard(true)},
            {"ShowWizard no word we know", setting("ShowWizard", "ja"), wizard(true)},
            {"empty text is not the default", setting("txtTitle", ""),
             [](const Project &p, const ProjectSettings &) { EXPECT_EQ(p.Settings.txtTitle, QString()); }},
            {"flag", setting("chkBorder", "1"), number(&PS::chkBorder, 1)},
            {"flag 2 is no flag", setting("chkLinkPics", "2"), number(&PS::chkLinkPics, 1)},
            {"flag no number", setting("chkLinkPics", "ja"), number(&PS::chkLinkPics, 1)},
            {"flag empty", setting("chkLinkPics", ""), number(&PS::chkLinkPics, 1)},
            {"choice", setting("optLanguage", "3"), number(&PS::optLanguage, 3)},
            {"choice beyond its options", setting("optBG", "2"), number(&PS::optBG, 0)},
            {"optDialog", setting("optDialog", "2"), number(&PS::optDialog, 2)},
            {"optDialog beyond its options", setting("optDialog", "3"), number(&PS::optDialog, 0)},
            {"chkRemoveGPS", setting("chkRemoveGPS", "1"), number(&PS::chkRemoveGPS, 1)},
            {"an older project keeps its GPS data", setting("txtTitle", "x"), number(&PS::chkRemoveGPS, 0)},
            {"chkWriteAuthor", setting("chkWriteAuthor", "1"), number(&PS::chkWriteAuthor, 1)},
            {"optExtraFormats", setting("optExtraFormats", "3"), number(&PS::optExtraFormats, 3)},
            {"optExtraFormats beyond its options", setting("optExtraFormats", "4"),
             number(&PS::optExtraFormats, 0)},
            {"an older project makes no extra formats", setting("txtTitle", "x"),
             number(&PS::optExtraFormats, 0)},
            {"chkScreenCopies", setting("chkScreenCopies", "1"), number(&PS::chkScreenCopies, 1)},
            {"an older project makes its copies in one size", setting("txtTitle", "x"),
             number(&PS::chkScreenCopies, 0)},
            {"quality", setting("TNQuality", "-75"), number(&PS::TNQuality, -75)},
            {"quality 0", setting("OPicQuality", "0"), number(&PS::OPicQuality, 0)},
            {"quality too low", setting("TNQuality", "-101"), number(&PS::TNQuality, -100)},
            {"quality positive", setting("TNQuality", "75"), number(&PS::TNQuality, -100)},
            {"colour", setting("newTextColor", "255"), number(&PS::newTextColor, 255)},
            {"colour too big", setting("newBGColor", "16777216"), number(&PS::newBGColor, 16777215)},
            {"colour as text", setting("newBGColor", "#FF0000"), number(&PS::newBGColor, 16777215)},
            {"connections of an older project", setting("txtTitle", "x"), number(&PS::Connections, 4)},
            {"connections", "[FTP]\r\nConnections= 6 \r\n", number(&PS::Connections, 6)},
            {"connections 1", "[FTP]\r\nConnections=1\r\n", number(&PS::Connections, 1)},
            {"connections 8", "[FTP]\r\nConnections=8\r\n", number(&PS::Connections, 8)},
            {"connections 0", "[FTP]\r\nConnections=0\r\n", number(&PS::Connections, 4)},
            {"connections beyond 8", "[FTP]\r\nConnections=9\r\n", number(&PS::Connections, 4)},
            {"connections as text", "[FTP]\r\nConnections=viele\r\n", number(&PS::Connections, 4)},
            {"design that exists", setting("cboPattern", "Herbst Ä"),
             [](const Project &p, const ProjectSettings &) { EXPECT_EQ(p.Settings.cboPattern, kDesign); }},
            {"design whose file is missing", setting("cboPattern", "Winter"),
             [](const Project &p, const ProjectSettings &) {
                 // A design without its .vtmdesign file is replaced by the fallback passed to the
                 // loader.
                 EXPECT_EQ(p.Settings.cboPattern, QStringLiteral("Vorher"));
             }},
            {"design outside the design folder", setting("cboPattern", "../vtmdesign/Herbst Ä"),
             [](const Project &p, const ProjectSettings &) {
                 // A name with a path part is refused even though it leads to an existing design
                 // file, so cboPattern can only name a file directly in the design folder.
                 EXPECT_EQ(p.Settings.cboPattern, QStringLiteral("Vorher"));
             }},
            {"sections missing", "", same},
            {"unknown sections and keys", "[Other]\r\ntxtTitle=no\r\n[Settings]\r\nnoSuchKey=1\r\n", same},
            {"numbers with blanks", setting("optSize", "  1  "), number(&PS::optSize, 1)},
            {"popup and FTP values",
             "[JavaScript]\r\nchkResizable=0\r\nPosX=12\r\n[FTP]\r\nServer=ftp.example.org\r\nPass=p=w;\r\n",
             [](const Project &p, const ProjectSettings &) {
                 // The JavaScript and FTP sections are read like Settings.
                 EXPECT_EQ(p.Settings.chkResizable, 0);
                 // PosX is kept as text.
                 EXPECT_EQ(p.Settings.PosX, QStringLiteral("12"));
                 EXPECT_EQ(p.Settings.Server, QStringLiteral("ftp.example.org"));
                 // The password is read although a save never writes it; = and ; after the first =
                 // stay part of the value.
                 EXPECT_EQ(p.Settings.Pass, QStringLiteral("p=w;"));
             }},
            {"file of the old platform",
             "[Settings]\r\ntxtTitle=Gr\xFC\xDF\x65\r\n[GfxFiles]\r\nCount=1\r\n"
             "FileDesc1=\xC4pfel!NEWLINE!\x80\r\n",
             [](const Project &p, const ProjectSettings &) {
                 // The file holds bytes that are not valid UTF-8, so it is read as Windows-1252;
                 // the expected title comes out with its umlauts.
                 EXPECT_EQ(p.Settings.txtTitle, QStringLiteral("Grüße"));
                 ASSERT_EQ(p.Pictures.size(), 1);
                 // The decoding also applies to picture descriptions, and !NEWLINE! is still
                 // turned into CRLF.
                 EXPECT_EQ(p.Pictures[0].FileDesc, QStringLiteral("Äpfel\r\n€"));
             }},
        });
}

TEST(ProjectFile, TemplateDefaultFollowsTheProgramFolder)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("leer.vtmini"));
    ASSERT_TRUE(test::writeFile(path, "[Settings]\r\ntxtTitle=x\r\n"));
    // The file names no design, and no Standard design exists yet, so the fallback is used.
    EXPECT_EQ(loadProjectFile(path, folder.path(), QStringLiteral("Vorher")).Settings.cboPattern,
              QStringLiteral("Vorher"));
    // Once vtmdesign/Standard.vtmdesign exists, it becomes the design of a project that names
    // none.
    addDesign(folder, QStringLiteral("Standard"));
    EXPECT_EQ(loadProjectFile(path, folder.path(), QStringLiteral("Vorher")).Settings.cboPattern,
              QStringLiteral("Standard"));
}

TEST(ProjectFile, RemembersTheLastProjectRelativeToTheProgramFolder)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    // The remembered project lives in defaultprj.dat in the vtmini folder of the program folder.
    const QString dat = pf + QStringLiteral("/vtmini/defaultprj.dat");
    // A path inside the program folder is stored with the $APPPATH prefix; anything else is stored
    // whole, with one CRLF and non-ASCII text as UTF-8. The folder name plus "2" shares the
    // folder's text but is not inside it, and the upper-cased folder is not taken as the same
    // folder, so both are stored whole.
    const struct {
        QString project;
        QByteArray stored;
    } cases[] = {
        {pf + QStringLiteral("/vtmini/urlaub.vtmini"), "$APPPATH/vtmini/urlaub.vtmini\r\n"},
        {pf + QStringLiteral("/vtmini/Grüße.vtmini"), "$APPPATH/vtmini/Grüße.vtmini\r\n"},
        {QStringLiteral("/home/anna/projekte/a.vtmini"), "/home/anna/projekte/a.vtmini\r\n"},
        {pf + QStringLiteral("2/a.vtmini"), (pf + QStringLiteral("2/a.vtmini\r\n")).toUtf8()},
        {pf.toUpper() + QStringLiteral("/a.vtmini"),
         (pf.toUpper() + QStringLiteral("/a.vtmini\r\n")).toUtf8()},
    };
    // Each write is followed by a read that must return the exact path written.
    for (const auto &c : cases) {
        ASSERT_TRUE(writeLastProject(c.project, pf));
        EXPECT_EQ(test::readFile(dat), c.stored);
        EXPECT_EQ(readLastProject(pf), c.project);
    }

    // The program folder moves: the remembered project moves with it.
    ASSERT_TRUE(writeLastProject(pf + QStringLiteral("/vtmini/urlaub.vtmini"), pf));
    const test::TempProgramFolder moved;
    // The copied file still holds $APPPATH, so the path resolves against the folder passed to
    // readLastProject.
    ASSERT_TRUE(QFile::copy(dat, moved.path() + QStringLiteral("/vtmini/defaultprj.dat")));
    EXPECT_EQ(readLastProject(moved.path()), moved.path() + QStringLiteral("/vtmini/urlaub.vtmini"));

    // Backslashes after $APPPATH become slashes. An empty file or a lone line end gives an empty
    // string, only the first line counts, a missing line end is accepted, and bytes that are not
    // UTF-8 are read as Windows-1252.
    const struct {
        const char *name;
        QByteArray stored;
        QString expected;
    } reads[] = {
        {"old platform", "$APPPATH\\vtmini\\urlaub.vtmini\r\n", pf + QStringLiteral("/vtmini/urlaub.vtmini")},
        {"empty", "", QString()},
        {"only a line end", "\r\n", QString()},
        {"first line counts", "/a.vtmini\r\n/b.vtmini\r\n", QStringLiteral("/a.vtmini")},
        {"no line end", "/a.vtmini", QStringLiteral("/a.vtmini")},
        {"Windows-1252", "/Gr\xFC\xDF\x65.vtmini\r\n", QStringLiteral("/Grüße.vtmini")},
    };
    for (const auto &r : reads) {
        ASSERT_TRUE(test::writeFile(dat, r.stored));
        EXPECT_EQ(readLastProject(pf), r.expected) << r.name;
    }
    QFile::remove(dat);
    // Without defaultprj.dat the result is an empty string.
    EXPECT_EQ(readLastProject(pf), QString());
}

TEST(ProjectFile, ChoosesTheFileToLoad)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    // The default project; it is never created here, only returned as the choice.
    const QString standard = pf + QStringLiteral("/vtmini/Standard.vtmini");
    const QString existing = folder.file(QStringLiteral("da.vtmini"));
    const QString last = folder.file(QStringLiteral("zuletzt.vtmini"));
    ASSERT_TRUE(test::writeFile(existing, "[Settings]\r\n"));
    ASSERT_TRUE(test::writeFile(last, "[Settings]\r\n"));
    const QString missing = pf + QStringLiteral("/fehlt.vtmini");
    // A named existing file wins. A named file that is missing, or a folder, gives the default
    // project rather than the remembered one. With nothing named, the remembered project is used
    // if it exists, otherwise the default project.
    const struct {
        const char *name;
        QString requested;
        QString remembered; // null: no defaultprj.dat
        QString expected;
    } cases[] = {
        {"named file", existing, last, existing},
        {"named file missing: the default, not the last", missing, last, standard},
        {"named folder", pf, last, standard},
        {"none named: the last", QString(), last, last},
        {"none named, last missing", QString(), missing, standard},
        {"none named, nothing remembered", QString(), QString(), standard},
        {"relative name", QStringLiteral("da.vtmini"), last, existing},
    };
    const QString previousFolder = QDir::currentPath();
    // The relative-name case resolves "da.vtmini" against the current folder, so the current
    // folder is the program folder during the cases.
    ASSERT_TRUE(QDir::setCurrent(pf));
    for (const auto &c : cases) {
        // Removed before each case so a case with a null remembered path really has no
        // defaultprj.dat.
        QFile::remove(pf + QStringLiteral("/vtmini/defaultprj.dat"));
        if (!c.remembered.isNull()) {
            ASSERT_TRUE(writeLastProject(c.remembered, pf));
        }
        EXPECT_EQ(resolveProjectToLoad(c.requested, pf), c.expected) << c.name;
    }
    // Restores the working folder the other tests run in.
    QDir::setCurrent(previousFolder);
}

TEST(ProjectFile, LoadWithoutAnyProjectGivesDefaultsAndRemembersTheDefaultProject)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    QString error;
    // An empty name with nothing remembered and no default project file on disk.
    const Project p = loadProject(QString(), pf, QStringLiteral("Vorher"), &error);
    EXPECT_TRUE(error.isEmpty());
    // The default project's path is returned even though no such file exists.
    EXPECT_EQ(p.ProjectFile, pf + QStringLiteral("/vtmini/Standard.vtmini"));
    EXPECT_EQ(p.Settings, defaultSettings(pf, QStringLiteral("Vorher")));
    EXPECT_TRUE(p.Pictures.isEmpty());
    EXPECT_FALSE(p.Modified);
    // Loading also records the default project, stored relative to the program folder.
    EXPECT_EQ(test::readFile(pf + QStringLiteral("/vtmini/defaultprj.dat")),
              QByteArray("$APPPATH/vtmini/Standard.vtmini\r\n"));
    // The window title is a fixed prefix plus the path; an empty path shows the new-project text
    // instead.
    EXPECT_EQ(projectWindowTitle(p.ProjectFile),
              QStringLiteral("Vignettarium Professional - ") + p.ProjectFile);
    EXPECT_EQ(projectWindowTitle(QString()), QStringLiteral("Vignettarium Professional - Neues Projekt"));
}

TEST(ProjectFile, SaveDuringARunOrALoad)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    const QString path = folder.file(QStringLiteral("lauf.vtmini"));
    const QString dat = pf + QStringLiteral("/vtmini/defaultprj.dat");
    // Pictures are always saved. Settings are written when idle, or during a run in Write mode,
    // but not during a run in Skip mode and not while loading, whatever the mode. defaultprj.dat
    // appears exactly when the settings are written.
    const struct {
        const char *name;
        bool running;
        bool loadingFinished;
        SettingsDuringRun mode;
        bool settingsWritten;
    } cases[] = {
        {"idle", false, true, SettingsDuringRun::Skip, true},
        {"run, writing settings", true, true, SettingsDuringRun::Write, true},
        {"run, skipping settings", true, true, SettingsDuringRun::Skip, false},
        {"while loading", false, false, SettingsDuringRun::Write, false},
    };
    for (const auto &c : cases) {
        // The old title "alt" shows whether the settings section was left as it was.
        ASSERT_TRUE(test::writeFile(path, "[Settings]\r\ntxtTitle=alt\r\n"));
        // Removed so that its existence afterwards tells whether this save recorded the last
        // project.
        QFile::remove(dat);
        Project p = projectAt(path, defaultSettings(pf), somePictures());
        p.Settings.txtTitle = QStringLiteral("neu");
        p.GenerationRunning = c.running;
        p.LoadingFinished = c.loadingFinished;
        ASSERT_TRUE(save(p, pf, c.mode)) << c.name;
        const Project loaded = loadProjectFile(path, pf);
        EXPECT_EQ(loaded.Pictures, somePictures()) << c.name;
        EXPECT_EQ(loaded.Settings.txtTitle, c.settingsWritten ? QStringLiteral("neu") : QStringLiteral("alt"))
            << c.name;
        EXPECT_EQ(QFile::exists(dat), c.settingsWritten) << c.name;
    }
}

TEST(ProjectFile, SaveKeepsWhatItDoesNotKnow)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("alt.vtmini"));
    // A comment line holding a byte that is not UTF-8, an unknown section, an unknown Settings
    // key, and a GfxFiles section with a third picture plus an unknown key.
    ASSERT_TRUE(
        test::writeFile(path, "; Kommentar \xE4\r\n[Eigenes]\r\nx=1\r\n[Settings]\r\nzukunft=ja\r\n"
                              "txtTitle=alt\r\n[GfxFiles]\r\nCount=3\r\nFileName3=weg.jpg\r\nextra=weg\r\n"));
    Project p = loadProjectFile(path, folder.path());
    ASSERT_EQ(p.Pictures.size(), 3);
    // Dropping the third picture must shrink Count to 2 and remove FileName3.
    p.Pictures.removeLast();
    ASSERT_TRUE(save(p, folder.path()));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // The saved file is valid UTF-8 and is no longer read as Windows-1252.
    EXPECT_FALSE(ini.readAsWindows1252());
    // Unknown sections and unknown Settings keys survive the save.
    EXPECT_EQ(ini.value(QStringLiteral("Eigenes"), QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("Settings"), QStringLiteral("zukunft")), QStringLiteral("ja"));
    EXPECT_EQ(ini.value(QStringLiteral("GfxFiles"), QStringLiteral("Count")), QStringLiteral("2"));
    EXPECT_FALSE(ini.contains(QStringLiteral("GfxFiles"), QStringLiteral("FileName3")));
    // GfxFiles is rewritten from the picture list, so its unknown key is gone.
    EXPECT_FALSE(ini.contains(QStringLiteral("GfxFiles"), QStringLiteral("extra")));
    const QByteArray bytes = test::readFile(path);
    // The lines before GfxFiles keep their order; the comment's byte is now written in UTF-8.
    EXPECT_TRUE(bytes.startsWith("; Kommentar \xC3\xA4\r\n[Eigenes]\r\nx=1\r\n[Settings]\r\nzukunft=ja\r\n"));
    // Every LF belongs to a CRLF pair.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}

TEST(ProjectFile, FailedSaveKeepsTheOldFileAndNamesFileAndReason)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    const QString path = folder.file(QStringLiteral("projekt.vtmini"));
    const QByteArray old = "[Settings]\r\ntxtTitle=alt\r\n";
    ASSERT_TRUE(test::writeFile(path, old));
    QList<PictureEntry> many;
    // 500 entries make the file far larger than the 2048-byte limit set below.
    for (int i = 0; i < 500; ++i)
        many.append(newPictureEntry(QStringLiteral("/bilder"), QStringLiteral("%1.jpg").arg(i)));

    // The file size limit stands in for a full disk: the write stops half way.
    rlimit previous{};
    // RLIMIT_FSIZE caps the file size this process may write; writing past it fails with EFBIG.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Exceeding the limit also raises SIGXFSZ, whose default action ends the process, so it is
    // ignored while the save runs.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool saved = saveProject(projectAt(path, defaultSettings(pf), many), pf, &error);
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    // The old file keeps its bytes, so a failed save does not leave a half-written project behind.
    EXPECT_EQ(test::readFile(path), old);
    // The message names the file and the system's reason text.
    EXPECT_EQ(error,
              QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: File too large").arg(path));

    // Each of these paths cannot be written: its folder is missing, it names a folder, or it is
    // empty. Each save must fail with an error that mentions the path.
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"folder missing", pf + QStringLiteral("/fehlt/x.vtmini")},
        {"a folder in the way",
         folder.file(QStringLiteral("ordner.vtmini/x")).section(QLatin1Char('/'), 0, -2)},
        {"no file name", QString()},
    };
    for (const auto &c : cases) {
        error.clear();
        EXPECT_FALSE(saveProject(projectAt(c.path, defaultSettings(pf), many), pf, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(error.contains(c.path)) << c.name << qPrintable(error);
    }
}

TEST(ProjectFile, DamagedFilesLoadWithDefaults)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    const QString good = folder.file(QStringLiteral("gut.vtmini"));
    ProjectSettings s = defaultSettings(pf);
    s.txtTitle = QStringLiteral("Vollständig");
    ASSERT_TRUE(save(projectAt(good, s, somePictures()), pf));
    const QByteArray whole = test::readFile(good);
    // 256 KiB of random bytes; the fixed seed 42 gives every run the same bytes.
    QByteArray binary(256 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (auto &b : binary)
        b = char(random.bounded(256));
    // A file without any of the project's sections is refused by name, and never saved over.
    const struct {
        const char *name;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"cut in half", whole.left(whole.size() / 2), false},
        {"cut after one byte", whole.left(1), true},
        {"binary", binary, true},
        {"binary with a huge Count", "[GfxFiles]\r\nCount=2147483647\r\n" + binary, false},
        {"valid start, binary tail", whole.left(whole.indexOf("[Settings]")) + binary, false},
    };
    for (const auto &c : cases) {
        const QString path = folder.file(QStringLiteral("kaputt.vtmini"));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        QString error;
        const Project p = loadProjectFile(path, pf, {}, &error);
        EXPECT_EQ(p.ProjectFile, path) << c.name;
        // Even the Count of 2147483647 yields no more than the four pictures saved, since Count is
        // cut to the entries present.
        EXPECT_LE(p.Pictures.size(), somePictures().size()) << c.name;
        // Whatever survives, the title is either the saved one or the default.
        EXPECT_TRUE(p.Settings.txtTitle == QStringLiteral("Vollständig") ||
                    p.Settings.txtTitle == defaultSettings(pf).txtTitle)
            << c.name;
        // The error names the file exactly for the refused cases.
        EXPECT_EQ(error.contains(path), c.refused) << c.name << qPrintable(error);
        QString saveError;
        // A refused file cannot be saved over; the save fails, names the path and leaves the bytes
        // as they were.
        EXPECT_EQ(saveProject(p, pf, &saveError), !c.refused) << c.name;
        if (c.refused) {
            EXPECT_TRUE(saveError.contains(path)) << c.name;
            EXPECT_EQ(test::readFile(path), c.bytes) << c.name;
        }
    }
}

// A folder the user may not write to; root may write anywhere, so there the test has nothing to show.
TEST(ProjectFile, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    // geteuid() is 0 only for root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    const QString path = folder.file(QStringLiteral("fest/projekt.vtmini"));
    const QByteArray old = "[Settings]\r\ntxtTitle=alt\r\n";
    ASSERT_TRUE(test::writeFile(path, old));
    const QString locked = pf + QStringLiteral("/fest");
    // The owner may read and enter the folder but not create, rename or remove files in it; the
    // file itself keeps its own write permission.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    // Only the folder is locked, yet the save must fail, so it needs to create a file in the
    // folder rather than write the old file in place.
    const bool saved = saveProject(projectAt(path, defaultSettings(pf), somePictures()), pf, &error);
    // Restored before the checks, so a failed expectation still leaves the folder writable.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(saved);
    EXPECT_EQ(test::readFile(path), old);
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    // "Permission denied" is the system's text for EACCES.
    EXPECT_TRUE(error.contains(QStringLiteral("Permission denied"))) << qPrintable(error);
}

// An installed program cannot write beside itself: its writable files go to the user's data folder.
TEST(ProjectFile, ReadOnlyProgramFolderKeepsItsFilesInTheDataFolder)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    // The user's data folder is derived from HOME, so it is pointed at a temporary folder.
    qputenv("HOME", home.path().toUtf8());
    ASSERT_TRUE(QDir(pf).rmdir(QStringLiteral("vtmini")));
    // A plain file named vtmini stands where the folder would be, so nothing can be created under
    // it.
    ASSERT_TRUE(test::writeFile(pf + QStringLiteral("/vtmini"), "no folder")); // nothing can be made there

    // With the program's own vtmini unusable, the folder chosen lies under HOME.
    const QString data = vtminiFolder(pf);
    EXPECT_TRUE(data.startsWith(home.path())) << qPrintable(data);
    // The path stored still names the program folder; only the place of defaultprj.dat changes.
    EXPECT_TRUE(writeLastProject(pf + QStringLiteral("/vtmini/Standard.vtmini"), pf));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/defaultprj.dat")));
    EXPECT_EQ(readLastProject(pf), pf + QStringLiteral("/vtmini/Standard.vtmini"));
    // HOME is restored for the tests that follow.
    qputenv("HOME", previousHome);
}

} // namespace
TEST(ShippedDefaultProject, RemovesGpsDataButWritesNoAuthorship)
{
    // Read from the source tree named by VTM_SOURCE_DIR, not from a temporary folder.
    const QString shipped =
        qEnvironmentVariable("VTM_SOURCE_DIR") + QStringLiteral("/assets/vtmini/Standard.vtmini");
    QString error;
    // An empty program folder and fallback design; the file must still load without an error.
    const Project p = loadProjectFile(shipped, QString(), {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(p.Settings.chkRemoveGPS, 1);
    EXPECT_EQ(p.Settings.chkWriteAuthor, 0);
}

} // namespace vtm

namespace vtm {
namespace {

// Writes a byte-order mark and then each UTF-16 unit in the chosen byte order. 'ä' (U+00E4) gives
// E4 00 little endian and 00 E4 big endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        // A QChar is a single UTF-16 unit, so the two bytes are its high and low halves.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

// A UTF-8 project with one Windows-1252 byte in a comment once read whole as Windows-1252: the
// titles and paths became mojibake, the pictures "did not exist", and a save made it permanent.
TEST(ProjectFile, StrayWindows1252ByteSpoilsNothingAndASaveKeepsTheText)
{
    const test::TempProgramFolder folder;
    const QString pf = folder.path();
    // The umlauts sit in the title, the folder and the file name, so a wrong decoding shows in the
    // settings and in the picture path alike.
    const QString text = QStringLiteral("[Settings]\r\ntxtTitle=Grüße aus Köln\r\n[GfxFiles]\r\nCount=1\r\n"
                                        "FilePath1=/home/jörg/Bilder\r\nFileName1=Straße.jpg\r\n"
                                        "FileTitle1=Straße\r\nFileDesc1=\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"stray byte in a comment", QByteArray("; Entw\xFCrfe\r\n") + text.toUtf8()},
        {"utf-16 little endian", utf16(text, false)},
        {"utf-16 big endian", utf16(text, true)},
        {"NUL bytes in the texts", QByteArray(text.toUtf8()).replace("Gr", QByteArray("G\0r", 3))},
    };
    for (const auto &c : cases) {
        const QString path = folder.file(QStringLiteral("gemischt.vtmini"));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        QString error;
        Project p = loadProjectFile(path, pf, {}, &error);
        EXPECT_TRUE(error.isEmpty()) << c.name << error.toStdString();
        // Every form, including the UTF-16 files and the one with a NUL inside "Grüße", must give
        // the same title, so NUL bytes are dropped on reading.
        EXPECT_EQ(p.Settings.txtTitle, QStringLiteral("Grüße aus Köln")) << c.name;
        ASSERT_EQ(p.Pictures.size(), 1) << c.name;
        // fullPath joins folder and file name with one slash.
        EXPECT_EQ(p.Pictures[0].fullPath(), QStringLiteral("/home/jörg/Bilder/Straße.jpg")) << c.name;
        ASSERT_TRUE(save(p, pf)) << c.name;
        const QByteArray saved = test::readFile(path);
        // Whatever the input encoding, the save writes UTF-8, so the checks compare against UTF-8
        // literals.
        EXPECT_TRUE(saved.contains("txtTitle=Grüße aus Köln\r\n")) << c.name;
        EXPECT_TRUE(saved.contains("FilePath1=/home/jörg/Bilder\r\n")) << c.name;
        // Only the stray-byte case has a comment line; it must come back first, converted to
        // UTF-8.
        if (QByteArrayView(c.name).startsWith("stray")) {
            EXPECT_TRUE(saved.startsWith("; Entwürfe\r\n")) << c.name;
        }
    }
}

} // namespace
} // namespace vtm
