// SPDX-License-Identifier: GPL-3.0-or-later
// `vignettarium-cli new`, `add`, `--help` and `--progress`, run as the real program.
#include "clirun.h"
#include "heiffixtures.h"
#include "metadatafixtures.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using Result = test::CliOutcome;

Result runCli(const QStringList &arguments, const QString &workingDir = {})
{
    // Runs the program with the system environment; relative names resolve against workingDir.
    return test::runCliProgram(arguments, workingDir);
}

// A holiday folder as a camera and a photo editor leave it.
class Holiday {
public:
    Holiday()
    {
        // Every picture lies in the "Urlaub" folder below the temporary folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("Urlaub"));
        // Shot on 3 May, titled in an editor.
        picture("c.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:03 09:00:00"},
                          {"Xmp.dc.title", "lang=x-default Fähre"}});
        // Shot on 2 May, with a caption.
        picture("a.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:02 18:30:00"},
                          {"Iptc.Application2.Caption", "Sonnenuntergang am Hafen"}});
        // A scan without any date.
        picture("b.jpg", {});
        // The first day, as a PNG from a phone.
        picture("d.png", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 12:00:00"}});
        // Shot on 3 May at noon with a phone, which stores HEIC.
        picture("e.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:03 12:00:00"},
                          {"Exif.Image.ImageDescription", "Leuchtturm"}});
        const QString jpeg = path(QStringLiteral("Urlaub/e.jpg"));
        // e.jpg is repacked as HEIC under the name e.heic, and the JPEG is removed, so the folder
        // holds a HEIC file that carries those tags.
        test::writeFile(path(QStringLiteral("Urlaub/e.heic")), test::heifEncodedJpeg(test::readFile(jpeg)));
        QFile::remove(jpeg);
        // A text file without a picture extension, which the folder scan must pass over without a
        // message.
        test::writeFile(path(QStringLiteral("Urlaub/notiz.txt")), "keine Grafik");
        // A file with a picture extension but no picture content, which must be reported and
        // skipped.
        test::writeFile(path(QStringLiteral("Urlaub/kaputt.jpg")), "keine Grafik");
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString folder() const { return m_dir.path(); }

    // Loading must succeed without an error text; the project is returned even when it fails.
    Project load(const QString &name) const
    {
        // Read as the program reads it, beside its shipped designs.
        const QString program =
            qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath());
        QString error;
        Project p = loadProjectFile(path(name), program, {}, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return p;
    }

private:
    // Writes a 40×30 picture and adds the given metadata tags, if any.
    void picture(const char *name, const test::Tags &tags)
    {
        const QString file = path(QStringLiteral("Urlaub/") + QLatin1String(name));
        ASSERT_TRUE(test::writePicture(file, 40, 30));
        if (!tags.empty())
            test::tagPicture(file, tags);
    }

    QTemporaryDir m_dir;
};

// The pictures' file names in project order, for comparing orders.
QStringList names(const Project &p)
{
    QStringList list;
    for (const PictureEntry &e : p.Pictures)
        list << e.FileName;
    return list;
}

TEST(CliNew, AFolderInShootingOrderWithCaptionsMakesAGallery)
{
    Holiday h;
    // As in the README: relative paths, from the folder the user stands in.
    const Result made =
        runCli({QStringLiteral("new"), QStringLiteral("g.vtmini"), QStringLiteral("Urlaub"),
                QStringLiteral("--sort"), QStringLiteral("date"), QStringLiteral("--captions")},
               h.folder());
    // Exit code 3 means that one file, kaputt.jpg, was skipped while the project was still
    // written.
    EXPECT_EQ(made.exitCode, 3) << "one file was skipped: " << made.err.toStdString();
    EXPECT_TRUE(made.err.contains(h.path(QStringLiteral("Urlaub/kaputt.jpg")))) << made.err.toStdString();
    EXPECT_FALSE(made.err.contains(QStringLiteral("notiz.txt"))) << "only picture files are looked at";

    const Project p = h.load(QStringLiteral("g.vtmini"));
    // The expected order by shooting time: d.png on 1 May, a.jpg on 2 May, c.jpg at 09:00 and
    // e.heic at 12:00 on 3 May, and b.jpg, which has no date, last.
    EXPECT_EQ(names(p), QStringList({"d.png", "a.jpg", "c.jpg", "e.heic", "b.jpg"}));
    for (const PictureEntry &e : p.Pictures)
        EXPECT_EQ(e.FilePath, h.path(QStringLiteral("Urlaub")));
    // a.jpg has only an IPTC caption: its title stays the file name, and the caption becomes the
    // description.
    EXPECT_EQ(p.Pictures[1].FileTitle, QStringLiteral("a.jpg"));
    EXPECT_EQ(p.Pictures[1].FileDesc, QStringLiteral("Sonnenuntergang am Hafen"));
    // The title comes from the XMP title, without its language prefix.
    EXPECT_EQ(p.Pictures[2].FileTitle, QStringLiteral("Fähre"));
    EXPECT_EQ(p.Pictures[3].FileTitle, QStringLiteral("Leuchtturm"));
    EXPECT_EQ(p.Settings.chkRemoveGPS, 1) << "the shipped default project's settings";
    // The target folder is named after the project file without its extension, beside it: g.vtmini
    // gives "<folder>/g".
    EXPECT_EQ(p.Settings.SaveDir, h.path(QStringLiteral("g")));

    const Result generated = runCli({QStringLiteral("generate"), QStringLiteral("g.vtmini")}, h.folder());
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    const QString index = QString::fromUtf8(test::readFile(h.path(QStringLiteral("g/index.html"))));
    // Each link must appear after the one before it in index.html, so the page keeps the project's
    // order.
    qsizetype at = 0;
    for (const char *name : {"d.png", "a.jpg", "c.jpg", "e.heic", "b.jpg"}) {
        const qsizetype next = index.indexOf(QStringLiteral("index_img/%1.html").arg(QLatin1String(name)));
        EXPECT_GT(next, at) << name << " in shooting order";
        at = next;
    }
    EXPECT_TRUE(index.contains(QStringLiteral("alt=\"Fähre\""))) << index.toStdString();
    const QString page = QString::fromUtf8(test::readFile(h.path(QStringLiteral("g/index_img/a.jpg.html"))));
    EXPECT_TRUE(page.contains(QStringLiteral("Sonnenuntergang am Hafen")));
}

TEST(CliNew, MetadataTextReachesThePagesAsTextNotMarkup)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("fremd"));
    const QString file = folder + QStringLiteral("/bild.jpg");
    ASSERT_TRUE(test::writePicture(file, 40, 30));
    test::tagPicture(file,
                     {{"Xmp.dc.description", "lang=x-default Zeile <b>fett</b> & <script>alert(1)</script>"},
                      {"Xmp.dc.title", "lang=x-default A<i>B</i>"}});
    const Result made = runCli({QStringLiteral("new"), QStringLiteral("g.vtmini"), QStringLiteral("fremd"),
                                QStringLiteral("--captions")},
                               dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const Result generated = runCli({QStringLiteral("generate"), QStringLiteral("g.vtmini")}, dir.path());
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    const QString page =
        QString::fromUtf8(test::readFile(dir.filePath(QStringLiteral("g/index_img/bild.jpg.html"))));
    // The description reaches the page with <, > and & escaped as entities.
    EXPECT_TRUE(page.contains(QStringLiteral("Zeile &lt;b&gt;fett&lt;/b&gt; &amp; &lt;script&gt;")))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<script>alert"))) << "a foreign picture writes no markup";
    EXPECT_FALSE(page.contains(QStringLiteral("<b>fett"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<i>B</i>"))) << "the title is text too";
}

TEST(CliNew, OrderAndChoicesOfTheCall)
{
    Holiday h;
    // bild10 and bild2 check that name order compares numbers as numbers, so 2 comes before 10.
    for (const char *name : {"bild10.jpg", "bild2.jpg"})
        ASSERT_TRUE(test::writePicture(h.path(QStringLiteral("Urlaub/") + QLatin1String(name)), 8, 8));
    struct Case {
        const char *name;
        QStringList arguments;
        QStringList order;
        QString design;
        // Expected value when the case does not set --formats. In these cases AVIF alone gives 1,
        // WebP alone 2 and both 3.
        int extraFormats = 1; // the shipped default project's: AVIF
        // Expected value when the case does not set --screen-copies.
        int screenCopies = 1; // and its larger copies
    } cases[] = {
        {"files keep the order given",
         {"Urlaub/c.jpg", "Urlaub/bild10.jpg", "Urlaub/a.jpg"},
         {"c.jpg", "bild10.jpg", "a.jpg"},
         QStringLiteral("Standard")},
        {"names by their numbers",
         {"Urlaub/bild10.jpg", "Urlaub/bild2.jpg", "--sort", "name", "--design", "Papier"},
         {"bild2.jpg", "bild10.jpg"},
         QStringLiteral("Papier")},
        {"a folder by name",
         {"Urlaub"},
         {"a.jpg", "b.jpg", "bild2.jpg", "bild10.jpg", "c.jpg", "d.png", "e.heic"},
         {}},
        {"no extra formats", {"Urlaub/a.jpg", "--formats", "none"}, {"a.jpg"}, {}, 0},
        {"webp", {"Urlaub/a.jpg", "--formats", "webp"}, {"a.jpg"}, {}, 2},
        {"both, either order", {"--formats", "WebP,AVIF", "Urlaub/a.jpg"}, {"a.jpg"}, {}, 3},
        {"both", {"Urlaub/a.jpg", "--formats", "avif,webp"}, {"a.jpg"}, {}, 3},
        {"no larger copies", {"Urlaub/a.jpg", "--screen-copies", "off"}, {"a.jpg"}, {}, 1, 0},
        {"larger copies", {"--screen-copies", "ON", "Urlaub/a.jpg"}, {"a.jpg"}, {}, 1, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new project file for each case, because new refuses an existing one.
        const QString project = QStringLiteral("p%1.vtmini").arg(n++);
        const Result r = runCli(QStringList{QStringLiteral("new"), project} + c.arguments, h.folder());
        // Either 0 or 3 is accepted, since cases that scan the whole folder skip kaputt.jpg.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << c.name << ": " << r.err.toStdString();
        const Project p = h.load(project);
        EXPECT_EQ(names(p), c.order) << c.name;
        // The design is checked only when the case names one.
        if (!c.design.isEmpty()) {
            EXPECT_EQ(p.Settings.cboPattern, c.design) << c.name;
        }
        EXPECT_EQ(p.Settings.optExtraFormats, c.extraFormats) << c.name;
        EXPECT_EQ(p.Settings.chkScreenCopies, c.screenCopies) << c.name;
        // Without --captions the titles are the file names.
        EXPECT_EQ(p.Pictures[0].FileTitle, p.Pictures[0].FileName) << c.name;
    }
}

TEST(CliNew, RefusalsWriteNothing)
{
    Holiday h;
    // An existing project with CRLF line ends, which a refused new must leave byte for byte.
    test::writeFile(h.path(QStringLiteral("da.vtmini")), "[Settings]\r\ntxtTitle=Meins\r\n");
    const struct {
        const char *name;
        QStringList arguments;
    } cases[] = {
        {"existing project", {"new", "da.vtmini", "Urlaub"}},
        {"unknown design", {"new", "x.vtmini", "Urlaub", "--design", "Gibtsnicht"}},
        {"unknown order", {"new", "x.vtmini", "Urlaub", "--sort", "farbe"}},
        {"unknown format", {"new", "x.vtmini", "Urlaub", "--formats", "jxl"}},
        {"larger copies neither on nor off", {"new", "x.vtmini", "Urlaub", "--screen-copies", "ja"}},
        {"no picture at all", {"new", "x.vtmini", "Urlaub/kaputt.jpg", "Urlaub/fehlt.jpg"}},
        {"no pictures named", {"new", "x.vtmini"}},
        {"add to a missing project", {"add", "fehlt.vtmini", "Urlaub/a.jpg"}},
    };
    for (const auto &c : cases) {
        // Every refusal exits 1 and explains itself on standard error.
        const Result r = runCli(c.arguments, h.folder());
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.name;
    }
    // No refused call created a project file, and the existing one is unchanged.
    EXPECT_FALSE(QFileInfo::exists(h.path(QStringLiteral("x.vtmini"))));
    EXPECT_FALSE(QFileInfo::exists(h.path(QStringLiteral("fehlt.vtmini"))));
    EXPECT_EQ(test::readFile(h.path(QStringLiteral("da.vtmini"))),
              QByteArray("[Settings]\r\ntxtTitle=Meins\r\n"));
}

// Without the shipped default project `new` took the bare defaults and published GPS positions.
TEST(CliNew, WithoutTheShippedDefaultProjectGpsIsStillRemoved)
{
    Holiday h;
    const test::TempProgramFolder empty; // no vtmini/Standard.vtmini
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // VIGNETTARIUM_HOME points the program at a folder without the shipped default project.
    environment.insert(QStringLiteral("VIGNETTARIUM_HOME"), empty.path());
    const Result r = test::runCliProgram({"new", "g.vtmini", "Urlaub/a.jpg"}, h.folder(), environment);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The project is read against that same empty program folder.
    const Project p = loadProjectFile(h.path(QStringLiteral("g.vtmini")), empty.path());
    EXPECT_EQ(p.Settings.chkRemoveGPS, 1);
    EXPECT_EQ(p.Settings.SaveDir, h.path(QStringLiteral("g")));
}

// A camera's own name in ImageDescription became the title of every picture.
TEST(CliNew, CameraPlaceholdersAreNoCaptions)
{
    QTemporaryDir dir;
    const QString minolta = dir.filePath(QStringLiteral("minolta.jpg"));
    const QString sony = dir.filePath(QStringLiteral("sony.jpg"));
    ASSERT_TRUE(test::writePicture(minolta, 20, 10));
    ASSERT_TRUE(test::writePicture(sony, 20, 10));
    // Camera-maker text in ImageDescription, with trailing spaces in the second picture, is not
    // taken as a caption or title.
    test::tagPicture(minolta, {{"Exif.Image.ImageDescription", "KONICA MINOLTA DIGITAL CAMERA"}});
    test::tagPicture(
        sony, {{"Exif.Image.ImageDescription", "SONY DSC  "}, {"Iptc.Application2.Caption", "Am Hafen"}});
    const Result r = runCli({"new", "p.vtmini", "minolta.jpg", "sony.jpg", "--captions"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const Project p = loadProjectFile(dir.filePath(QStringLiteral("p.vtmini")), QString());
    ASSERT_EQ(p.Pictures.size(), 2);
    // Without a usable caption, each title falls back to the file name.
    EXPECT_EQ(p.Pictures[0].FileTitle, QStringLiteral("minolta.jpg"));
    EXPECT_EQ(p.Pictures[1].FileTitle, QStringLiteral("sony.jpg"));
    // The IPTC caption of the same picture is still used as its description.
    EXPECT_EQ(p.Pictures[1].FileDesc, QStringLiteral("Am Hafen"));
}

TEST(CliAdd, AppendsAndKeepsWhatTheUserWrote)
{
    Holiday h;
    ASSERT_EQ(runCli({"new", "g.vtmini", "Urlaub/a.jpg"}, h.folder()).exitCode, 0);
    // The user titles the first picture in the window and keeps a key of a newer program.
    Project p = h.load(QStringLiteral("g.vtmini"));
    QByteArray file = test::readFile(h.path(QStringLiteral("g.vtmini")));
    // The project file is edited directly: entry 1 gets a new title, and an unknown key is added
    // to [Settings].
    file.replace("FileTitle1=a.jpg", "FileTitle1=Mein Abend");
    file.replace("[Settings]\r\n", "[Settings]\r\nchkKuenftig=1\r\n");
    test::writeFile(h.path(QStringLiteral("g.vtmini")), file);

    // a.jpg is already listed, and add appends it again as a new entry after c.jpg.
    const Result r = runCli({"add", "g.vtmini", "Urlaub/c.jpg", "Urlaub/a.jpg", "--captions"}, h.folder());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    p = h.load(QStringLiteral("g.vtmini"));
    EXPECT_EQ(names(p), QStringList({"a.jpg", "c.jpg", "a.jpg"}));
    // The existing entry keeps the title the user wrote, and --captions adds no description to it.
    EXPECT_EQ(p.Pictures[0].FileTitle, QStringLiteral("Mein Abend"));
    EXPECT_EQ(p.Pictures[0].FileDesc, QString()) << "entries already listed are left alone";
    EXPECT_EQ(p.Pictures[1].FileTitle, QStringLiteral("Fähre"));
    EXPECT_EQ(p.Pictures[2].FileDesc, QStringLiteral("Sonnenuntergang am Hafen"));
    // A settings key the program does not know survives the rewrite.
    EXPECT_TRUE(test::readFile(h.path(QStringLiteral("g.vtmini"))).contains("chkKuenftig=1"));
}

TEST(CliHelp, EveryCommandNamesItsOptionsEnvironmentAndExitCodes)
{
    const struct {
        const char *command;
        QStringList mentions;
    } commands[] = {
        {"new", {"--sort", "--captions", "--design", "--save-dir", "--formats", "--screen-copies"}},
        {"add", {"--captions"}},
        {"show", {}},
        {"generate", {"--save-dir", "--progress", "SOURCE_DATE_EPOCH"}},
        {"upload", {"--list", "--progress", "VIGNETTARIUM_FTP_PASSWORD"}},
    };
    for (const auto &c : commands) {
        const Result r = runCli({QLatin1String(c.command), QStringLiteral("--help")});
        EXPECT_EQ(r.exitCode, 0) << c.command;
        EXPECT_TRUE(r.err.isEmpty()) << c.command << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Aufruf: vignettarium-cli ") + QLatin1String(c.command)))
            << r.out.toStdString();
        // Each command's help names its own options, --help, and the environment and exit-code
        // sections.
        for (const QString &word :
             c.mentions + QStringList{"--help", "Umgebungsvariablen:", "Rückgabewerte:"})
            EXPECT_TRUE(r.out.contains(word)) << c.command << " lacks " << word.toStdString();
        // Each exit code from 0 to 4 appears on its own line as two spaces, the digit, and two
        // spaces.
        for (int code = 0; code <= 4; ++code)
            EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\\n  %1  ").arg(code))))
                << c.command << " lacks exit code " << code;
    }
    const Result top = runCli({QStringLiteral("--help")});
    EXPECT_EQ(top.exitCode, 0);
    for (const char *command : {"new", "add", "show", "generate", "upload"})
        EXPECT_TRUE(top.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(command)))) << command;
}

TEST(CliProgress, LinesForALogOnlyWhenAskedFor)
{
    Holiday h;
    ASSERT_EQ(runCli({"new", "g.vtmini", "Urlaub/a.jpg", "Urlaub/c.jpg"}, h.folder()).exitCode, 0);
    const Result quiet = runCli({"generate", "g.vtmini"}, h.folder());
    EXPECT_EQ(quiet.exitCode, 0);
    // Without --progress, a run whose standard error is a pipe writes nothing there.
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    const Result logged = runCli({"generate", "g.vtmini", "--progress"}, h.folder());
    EXPECT_EQ(logged.exitCode, 0);
    // --progress changes only standard error; the upload list on standard output stays the same.
    EXPECT_EQ(logged.out, quiet.out);
    const QStringList lines = logged.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << logged.err.toStdString();
    // One line per picture, ending in "Bild n/total: name"; the text before it is not checked.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Bild 1/2: a.jpg"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Bild 2/2: c.jpg"))) << lines[1].toStdString();
    // Progress lines are plain lines, with no carriage returns that would redraw a bar.
    EXPECT_FALSE(logged.err.contains(QLatin1Char('\r'))) << "no bar drawing in a log";
}

} // namespace
} // namespace vtm
