// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer tag: the data of every picture on every index page, the script beside the pictures,
// the entry page; and the caption tag without the file's extension.
#include "generator/viewerdata.h"
#include "generatorfixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;

// Index pages list each picture's name as a link and carry the viewer tag. Picture pages show only
// the name in parentheses, which makes them easy to compare.
const QByteArray kViewerDesign = "<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_LINKSTART>"
                                 "<VIGNETTARIUM_PICNAME><VIGNETTARIUM_LINKEND>]</VIGNETTARIUM_THUMB>\n"
                                 "<VIGNETTARIUM_VIEWER></VIGNETTARIUM_INDEX>"
                                 "<VIGNETTARIUM_SUB>(<VIGNETTARIUM_PICNAME>)</VIGNETTARIUM_SUB>";
// Compared byte for byte with the copy the run writes.
const QByteArray kScript = "/* viewer */\n";

QString page(const GalleryFixture &f, const QString &file)
{
    return QString::fromUtf8(test::readFile(f.outFile(file)));
}

// The viewer's data file of a gallery, parsed.
QJsonObject viewerData(const GalleryFixture &f)
{
    // The file must be 'window.vtmBilder=' followed by JSON and ';\n', and only the JSON between
    // is parsed. A wrong shape or a parse error fails the test and yields an empty object.
    const QString text =
        QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/vtm-bilder.js"))));
    const QLatin1String start("window.vtmBilder=");
    const QLatin1String end(";\n");
    EXPECT_TRUE(text.startsWith(start) && text.endsWith(end)) << text.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        text.mid(start.size(), text.size() - start.size() - end.size()).toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return doc.object();
}

// The element each index page ends with; it names both the script and the data file under
// index_img/.
const QString kViewerElement = QStringLiteral(
    "<script src=\"index_img/vtm-viewer.js\" data-bilder=\"index_img/vtm-bilder.js\" defer></script>");

// Three pictures, two per page: index1.html, index2.html; shipped script in the program folder.
void viewerGallery(GalleryFixture &f)
{
    // Three pictures at two per page give index1.html and index2.html under the base name index.
    ProjectSettings &s = f.input.settings;
    s.chkGenThumbnails = 1;
    s.chkShowFileName0 = 1;
    s.chkShowFileName1 = 0;
    s.txtMaxPicsPerPage = QStringLiteral("2");
    s.chkPicsOwnFolder = 1;
    s.txtBaseName = QStringLiteral("index");
    f.setTemplate(kViewerDesign);
    QDir(f.input.programFolder).mkpath(QStringLiteral("vtmdesign"));
    test::writeFile(viewerScriptSource(f.input.programFolder), kScript);
}

TEST(Viewer, EveryIndexPageCarriesEveryPictureAndTheFolderGetsAnEntryPage)
{
    GalleryFixture f;
    viewerGallery(f);
    f.addPicture(QStringLiteral("a.jpg"), 16, 12);
    f.addPicture(QStringLiteral("mein bild.jpg"), 12, 16);
    // A title that could close a script element and that holds quotes and an ampersand.
    f.input.pictures.last().FileTitle = QStringLiteral("</script><b>\"Grüsse\" & mehr");
    // A description with markup, a CRLF and the size placeholder, checked below in 'd'.
    f.input.pictures.last().FileDesc = QStringLiteral("Zeile <i>eins</i>\r\nGrösse: <SIZE>");
    f.addPicture(QStringLiteral("c.jpg"), 16, 12);
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed);
    ASSERT_TRUE(report.failures.isEmpty()) << report.failures.first().reason.toStdString();

    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index_img/vtm-viewer.js"))), kScript);
    const QString first = page(f, QStringLiteral("index1.html"));
    EXPECT_EQ(page(f, QStringLiteral("index.html")), first); // the entry page is the first page
    // Names are shown without extension, and links write the blank as %20.
    EXPECT_TRUE(first.startsWith(QStringLiteral("[<a href=\"index_img/a.jpg.html\">a</a>][<a "
                                                "href=\"index_img/mein%20bild.jpg.html\">mein bild</a>]\n")))
        << first.toStdString();
    // The pages share one data file; each names it beside the script.
    for (const QString &name : {QStringLiteral("index1.html"), QStringLiteral("index2.html")})
        EXPECT_TRUE(page(f, name).endsWith(kViewerElement + QStringLiteral("\r\n"))) << name.toStdString();
    const QString data =
        QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/vtm-bilder.js"))));
    // Nothing in the data can end a script element, nor depend on the file's encoding.
    EXPECT_FALSE(data.contains(QLatin1Char('<')));
    EXPECT_TRUE(std::all_of(data.cbegin(), data.cend(), [](QChar c) { return c.unicode() < 0x80; }));

    const QJsonObject viewer = viewerData(f);
    // Defaults of the run: five seconds and German labels.
    EXPECT_EQ(viewer[QStringLiteral("seconds")].toInt(), 5);
    EXPECT_EQ(viewer[QStringLiteral("labels")][QStringLiteral("next")].toString(),
              QStringLiteral("Nächstes Bild"));
    // The rules every picture follows: pages, thumbnails and captions by its name, the copied
    // original there to be opened whole.
    EXPECT_EQ(viewer[QStringLiteral("dir")].toString(), QStringLiteral("index_img/"));
    EXPECT_EQ(viewer[QStringLiteral("pages")].toInt(), 1);
    // Nothing is converted here, so 'conv' is absent and 'original' is 1.
    EXPECT_FALSE(viewer.contains(QStringLiteral("conv")));
    EXPECT_EQ(viewer[QStringLiteral("tn")].toString(), QStringLiteral("tn_"));
    EXPECT_EQ(viewer[QStringLiteral("captions")].toInt(), 1);
    EXPECT_EQ(viewer[QStringLiteral("original")].toInt(), 1);
    const QJsonArray pictures = viewer[QStringLiteral("pictures")].toArray();
    ASSERT_EQ(pictures.size(), 3);
    const QJsonObject second = pictures[1].toObject();
    EXPECT_EQ(second[QStringLiteral("n")].toString(), QStringLiteral("mein%20bild.jpg"));
    // w and h are the 12 x 16 original, since no copy is made.
    EXPECT_EQ(second[QStringLiteral("w")].toInt(), 12);
    EXPECT_EQ(second[QStringLiteral("h")].toInt(), 16);
    EXPECT_EQ(second[QStringLiteral("t")].toString(), QStringLiteral("</script><b>\"Grüsse\" & mehr"));
    EXPECT_FALSE(second.contains(QStringLiteral("c"))) << "the caption follows from the name";
    // HTML as the picture page shows it, with the size of the shown file.
    EXPECT_EQ(second[QStringLiteral("d")].toString(), QStringLiteral("Zeile <i>eins</i>\r\nGrösse: 2 KB"));
    for (const char *key : {"s", "m", "f", "x"})
        EXPECT_FALSE(second.contains(QLatin1String(key))) << key << ": follows from the rules";
    // A picture without a description has no 'd' at all.
    EXPECT_FALSE(pictures[0].toObject().contains(QStringLiteral("d")));
    EXPECT_EQ(page(f, QStringLiteral("index_img/mein bild.jpg.html")), QStringLiteral("(mein bild)\r\n"));

    // The script and the entry page are files of the gallery like the others.
    const QStringList upload = report.uploadList;
    EXPECT_TRUE(upload.contains(f.outFile(QStringLiteral("index_img/vtm-viewer.js"))));
    // The data file comes before the first index page in the upload list.
    EXPECT_LT(upload.indexOf(f.outFile(QStringLiteral("index_img/vtm-bilder.js"))),
              upload.indexOf(f.outFile(QStringLiteral("index1.html"))));
    EXPECT_TRUE(upload.contains(f.outFile(QStringLiteral("index.html"))));
    // Six pages: index.html, index1.html, index2.html and one page for each of the three pictures.
    EXPECT_EQ(f.outputFiles().filter(QStringLiteral(".html")).size(), 6);
}

TEST(Viewer, StaysOutWhereTheProjectWantsItsOwnWayOrTheDesignDoesNotAsk)
{
    struct Case {
        const char *name;
        std::function<void(GalleryFixture &)> change;
    };
    // Each change is expected to leave out the script, the data file and the entry page.
    const std::vector<Case> cases{
        {"new window", [](GalleryFixture &f) { f.input.settings.chkNewWin = 1; }},
        {"popup windows",
         [](GalleryFixture &f) {
             f.input.settings.chkNewWin = 1;
             f.input.settings.chkUseJS = 1;
         }},
        {"thumbnails only", [](GalleryFixture &f) { f.input.settings.chkThumbsOnly = 1; }},
        {"design without the tag",
         [](GalleryFixture &f) {
             f.setTemplate("<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_TNSRC>]"
                           "</VIGNETTARIUM_THUMB></VIGNETTARIUM_INDEX>");
         }},
    };
    for (const Case &c : cases) {
        GalleryFixture f;
        viewerGallery(f);
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        c.change(f);
        ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed) << c.name;
        const QStringList files = f.outputFiles();
        EXPECT_FALSE(files.contains(QStringLiteral("index_img/vtm-viewer.js"))) << c.name;
        EXPECT_FALSE(files.contains(QStringLiteral("index_img/vtm-bilder.js"))) << c.name;
        EXPECT_FALSE(files.contains(QStringLiteral("index.html"))) << c.name;
        // Also, index1.html names no data file.
        EXPECT_FALSE(page(f, QStringLiteral("index1.html")).contains(QStringLiteral("vtm-bilder"))) << c.name;
    }
}

TEST(Viewer, EntryPageOnlyWhereTheFirstPageHasAnotherNameAndNeverOverAPicturesFile)
{
    struct Case {
        const char *name;
        const char *baseName;
        int pictures;
        bool ownFolder;
        const char *firstPicture;
        bool entry;
    };
    // An index.html entry page is expected only when the first index page has another name, and
    // never over a picture page of that name.
    const Case cases[] = {
        {"one page named index.html", "index", 2, true, "a.jpg", false},
        {"one page of another name", "urlaub", 2, true, "a.jpg", true},
        {"several pages", "index", 3, true, "a.jpg", true},
        {"a picture page of that name beside it", "urlaub", 2, false, "index", false},
    };
    for (const Case &c : cases) {
        GalleryFixture f;
        viewerGallery(f);
        f.input.settings.txtBaseName = QString::fromLatin1(c.baseName);
        // Without own folder, picture pages lie beside the index pages, so a picture named 'index'
        // gets index.html as its page.
        f.input.settings.chkPicsOwnFolder = c.ownFolder ? 1 : 0;
        f.addPicture(QString::fromLatin1(c.firstPicture));
        for (int n = 1; n < c.pictures; ++n)
            f.addPicture(QStringLiteral("p%1.jpg").arg(n));
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << c.name;
        const QString entry = f.outFile(QStringLiteral("index.html"));
        // Whether index.html is the first index page, an entry page or a picture page, it is
        // listed exactly once.
        EXPECT_EQ(report.uploadList.count(entry), 1) << c.name; // never written twice
        if (c.entry) {
            EXPECT_EQ(test::readFile(entry), test::readFile(report.firstIndexPage)) << c.name;
        } else if (!c.ownFolder) {
            // In that case index.html stays the picture page.
            EXPECT_EQ(page(f, QStringLiteral("index.html")), QStringLiteral("(index)\r\n")) << c.name;
        }
    }
}

TEST(Viewer, JsonStringsCannotLeaveTheirElement)
{
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("a\"b\\c"), QStringLiteral("\"a\\\"b\\\\c\"")},
        {QStringLiteral("</script><!--"), QStringLiteral("\"\\u003c/script\\u003e\\u003c!--\"")},
        {QStringLiteral("a & b"), QStringLiteral("\"a \\u0026 b\"")},
        {QStringLiteral("Zeile\r\n\tzwei"), QStringLiteral("\"Zeile\\u000d\\u000a\\u0009zwei\"")},
        {QStringLiteral("Grüsse €"), QStringLiteral("\"Gr\\u00fcsse \\u20ac\"")},
        {QString::fromUtf16(u"\U0001F600"), QStringLiteral("\"\\ud83d\\ude00\"")},
        {QStringLiteral("\x7f"), QStringLiteral("\"\\u007f\"")},
    };
    for (const auto &[text, json] : cases) {
        EXPECT_EQ(jsonString(text), json) << text.toStdString();
        // Wrapped in an array so QJsonDocument accepts the lone string; parsing must give the text
        // back.
        const QJsonDocument back = QJsonDocument::fromJson(("[" + json + "]").toUtf8());
        EXPECT_EQ(back.array().at(0).toString(), text) << json.toStdString();
    }
}

TEST(Viewer, AWebAddressOfTheUsersOwnIsTheOriginalConvertedCopiesHaveNone)
{
    GalleryFixture f;
    viewerGallery(f);
    f.addPicture(QStringLiteral("a.jpg"), 16, 12);
    f.input.settings.chkConvertOPics = 1;
    f.input.settings.chkORelativity = 1;
    // Converted to 6 px high with relative size, so the 16 x 12 picture's copy is 8 x 6.
    f.input.settings.txtSize4 = QStringLiteral("6");
    f.input.settings.optLanguage = 3;
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    QJsonObject data = viewerData(f);
    QJsonObject picture = data[QStringLiteral("pictures")][0].toObject();
    // The converted copy follows from the name by the rule.
    EXPECT_EQ(data[QStringLiteral("conv")].toInt(), 1);
    EXPECT_EQ(picture[QStringLiteral("n")].toString(), QStringLiteral("a.jpg"));
    EXPECT_FALSE(picture.contains(QStringLiteral("s")));
    EXPECT_EQ(picture[QStringLiteral("w")].toInt(), 8);
    EXPECT_EQ(picture[QStringLiteral("h")].toInt(), 6);
    // Converted copies without a web address of the user's own leave 'original' out.
    EXPECT_FALSE(data.contains(QStringLiteral("original")));
    // The labels follow the optLanguage set above.
    EXPECT_EQ(data[QStringLiteral("labels")][QStringLiteral("close")].toString(), QStringLiteral("Fermer"));

    f.input.settings.chkLinkWeb = 1;
    // A web address with a blank and a query. In the data the blank becomes %20 and the query
    // stays as it is.
    f.input.settings.txtLinkWeb = QStringLiteral("https://example.org/fotos/grosse bilder?a=1&b=2");
    f.input.settings.chkMetaRef = 1;
    // With chkMetaRef set, the seconds come from txtMetaRef.
    f.input.settings.txtMetaRef = QStringLiteral("3");
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    data = viewerData(f);
    EXPECT_EQ(data[QStringLiteral("original")].toString(),
              QStringLiteral("https://example.org/fotos/grosse%20bilder?a=1&b=2"));
    EXPECT_EQ(data[QStringLiteral("seconds")].toInt(), 3);
}

// A picture whose files do not follow the rules says so: an original that browsers do not show
// becomes a JPEG where the others are copied, a renamed picture keeps its caption, a format that
// could not be written is left out.
TEST(Viewer, WhatDoesNotFollowTheRulesIsWrittenOut)
{
    GalleryFixture f;
    viewerGallery(f);
    // AVIF as an extra format while originals are copied as they are.
    f.input.settings.optExtraFormats = 1;
    f.addPicture(QStringLiteral("a.jpg"), 16, 12);
    QDir().mkpath(f.path(QStringLiteral("zwei")));
    // The same file name from a second folder, so this picture is renamed a-2.jpg and keeps 'a' as
    // its caption in 'c'.
    f.addPicture(QStringLiteral("a.jpg"), 16, 12, QStringLiteral("zwei")); // the same name again
    test::writePicture(f.src() + QStringLiteral("/b.tif"), 16, 12, "TIFF");
    f.input.pictures.append({f.src(), QStringLiteral("b.tif"), QStringLiteral("b.tif"), QString()});
    // A folder at the TIFF's AVIF path, so that format cannot be written.
    ASSERT_TRUE(QDir().mkpath(f.outFile(QStringLiteral("index_img/b.tif.avif"))));
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    const QJsonObject data = viewerData(f);
    EXPECT_FALSE(data.contains(QStringLiteral("formats"))) << "originals are copied as they are";
    const QJsonArray pictures = data[QStringLiteral("pictures")].toArray();
    ASSERT_EQ(pictures.size(), 3);
    const QJsonObject renamed = pictures[1].toObject();
    EXPECT_EQ(renamed[QStringLiteral("n")].toString(), QStringLiteral("a-2.jpg"));
    EXPECT_EQ(renamed[QStringLiteral("c")].toString(), QStringLiteral("a"));
    const QJsonObject tiff = pictures[2].toObject();
    // The TIFF is published as a JPEG, so the file it shows is named in 's'.
    EXPECT_EQ(tiff[QStringLiteral("s")].toString(), QStringLiteral("index_img/b.tif.jpg"));
    EXPECT_EQ(tiff[QStringLiteral("f")].toArray(), QJsonArray()) << "its AVIF could not be written";
    EXPECT_FALSE(tiff.contains(QStringLiteral("t"))) << "its title is its name";
}

TEST(Viewer, ThePicturesNameLeavesItsExtension)
{
    GalleryFixture f;
    viewerGallery(f);
    f.setTemplate("<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_PICNAME>|<VIGNETTARIUM_PICCAPTION>]"
                  "</VIGNETTARIUM_THUMB></VIGNETTARIUM_INDEX>");
    // PICNAME drops only the last extension and escapes '&', while PICCAPTION keeps the whole
    // name. A name without a dot stays as it is.
    f.addPicture(QStringLiteral("a.b&c.jpg"));
    f.addPicture(QStringLiteral("ohne"));
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    EXPECT_EQ(page(f, QStringLiteral("index.html")),
              QStringLiteral("[a.b&amp;c|a.b&amp;c.jpg][ohne|ohne]\r\n"));
    // With the setting off, both tags come out empty.
    f.input.settings.chkShowFileName0 = 0;
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    EXPECT_EQ(page(f, QStringLiteral("index.html")), QStringLiteral("[|][|]\r\n"));
}

} // namespace
} // namespace vtm
