// SPDX-License-Identifier: GPL-3.0-or-later
// The newer template tags: thumbnail blocks with sizes, srcset and alt texts, twice-size
// thumbnails, the page language, the footer link and the social-media lines.
#include "generator/designtemplate.h"
#include "generatorfixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;

// The design used by most tests here. The index block repeats its thumbnail block once per
// picture, and the square brackets make each repetition visible in the expected text. The sub
// block becomes each picture's page, where the pipes keep an absent link visible as an empty slot.
const QByteArray kModernDesign =
    "<html lang=\"<VIGNETTARIUM_LANG>\"><VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_LINKSTART>"
    "<img src=\"<VIGNETTARIUM_TNSRC>\" srcset=\"<VIGNETTARIUM_TNSRCSET>\" width=\"<VIGNETTARIUM_TNWIDTH>\" "
    "height=\"<VIGNETTARIUM_TNHEIGHT>\" alt=\"<VIGNETTARIUM_PICALT>\" loading=\"<VIGNETTARIUM_TNLOADING>\">"
    "<VIGNETTARIUM_LINKEND><VIGNETTARIUM_PICCAPTION>]</VIGNETTARIUM_THUMB></VIGNETTARIUM_INDEX>"
    "<VIGNETTARIUM_SUB><VIGNETTARIUM_LINKSTART><img src=\"<VIGNETTARIUM_PICSRC>\" "
    "width=\"<VIGNETTARIUM_PICWIDTH>\" height=\"<VIGNETTARIUM_PICHEIGHT>\" alt=\"<VIGNETTARIUM_PICALT>\">"
    "<VIGNETTARIUM_LINKEND>|<VIGNETTARIUM_PREVLINK>|<VIGNETTARIUM_INDEXLINK>|<VIGNETTARIUM_NEXTLINK>"
    "</VIGNETTARIUM_SUB></html>";

// Thumbnails 30 pixels high, twice-size ones too; three per page in rows of two.
void modern(GalleryFixture &f)
{
    ProjectSettings &s = f.input.settings;
    s.TextFont.clear();
    s.chkGenThumbnails = 1;
    s.chkThumbs2x = 1;
    s.chkRelativity = 1;
    // Thumbnails are 30 high and keep their proportions. A 16×12 picture gets 40×30, and a 12×16
    // one gets 22×30. The twice-size thumbnail is 44×60, twice the thumbnail's 22, rather than 45
    // from the source.
    s.txtSize0 = QStringLiteral("30");
    s.chkShowFileName0 = 0;
    // With three per page, four pictures fill index1.html with the first three and index2.html
    // with the fourth. The template has no row tag, so the rows of two leave no trace in the
    // pages.
    s.txtMaxPicsPerPage = QStringLiteral("3");
    s.txtMaxPicsPerLine = QStringLiteral("2");
    f.setTemplate(kModernDesign);
}

// Reads an output file, given relative to the output folder, as UTF-8 text.
QString page(const GalleryFixture &f, const QString &file)
{
    return QString::fromUtf8(test::readFile(f.outFile(file)));
}

// Checks one full index page and one full picture page against exact text, then the twice-size
// thumbnails on disk and in the upload list.
TEST(NewerTags, ThumbnailBlocksAndPicturePagesCarrySizesSrcsetAltAndLinks)
{
    GalleryFixture f;
    modern(f);
    f.addPicture(QStringLiteral("a.jpg"), 16, 12);
    f.addPicture(QStringLiteral("mein bild.jpg"), 12, 16);
    f.input.pictures.last().FileTitle.clear(); // no title: the file name is the alt text
    f.addPicture(QStringLiteral("c.jpg"), 16, 12);
    // Quotes and an ampersand in a title must come out as &quot; and &amp; inside the alt
    // attribute.
    f.input.pictures.last().FileTitle = QStringLiteral("Zwei \"Welten\" & mehr");
    f.addPicture(QStringLiteral("d.jpg"), 16, 12);
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed); // no source tag needed
    // Nothing was shown to the user: no warning and no question.
    EXPECT_TRUE(f.prompter.silent());

    // The language defaults to "de". Spaces are %20 in every URL but stay plain in alt text. The
    // first two thumbnails load eagerly and the third lazily. The picture caption is empty because
    // file names are not shown.
    EXPECT_EQ(
        page(f, QStringLiteral("index1.html")),
        QStringLiteral(
            "<html lang=\"de\">"
            "[<a href=\"index_img/a.jpg.html\"><img src=\"index_img/tn_a.jpg\" srcset=\"index_img/tn_a.jpg "
            "1x, index_img/tn_a@2x.jpg 2x\" width=\"40\" height=\"30\" alt=\"Titel a.jpg\" "
            "loading=\"eager\"></a>]"
            "[<a href=\"index_img/mein%20bild.jpg.html\"><img src=\"index_img/tn_mein%20bild.jpg\" "
            "srcset=\"index_img/tn_mein%20bild.jpg 1x, index_img/tn_mein%20bild@2x.jpg 2x\" width=\"22\" "
            "height=\"30\" alt=\"mein bild.jpg\" loading=\"eager\"></a>]"
            "[<a href=\"index_img/c.jpg.html\"><img src=\"index_img/tn_c.jpg\" srcset=\"index_img/tn_c.jpg "
            "1x, index_img/tn_c@2x.jpg 2x\" width=\"40\" height=\"30\" alt=\"Zwei &quot;Welten&quot; "
            "&amp; mehr\" loading=\"lazy\"></a>]"
            "</html>\r\n"));
    // On a picture page, paths are relative to index_img. The picture has its source size of
    // 12×16. The index link goes to ../index1.html because the picture sits on the first overview
    // page, and the link texts are in German.
    EXPECT_EQ(page(f, QStringLiteral("index_img/mein bild.jpg.html")).toStdString(),
              std::string("<html lang=\"de\"><img src=\"mein%20bild.jpg\" width=\"12\" height=\"16\" "
                          "alt=\"mein bild.jpg\">|<a href=\"a.jpg.html\" rel=\"prev\">Vorheriges Bild</a>|"
                          "<a href=\"../index1.html\">Zurück zur Übersicht</a>|"
                          "<a href=\"c.jpg.html\" rel=\"next\">Nächstes Bild</a></html>\r\n"));
    // The last picture: no next link, back to the second page.
    EXPECT_TRUE(
        page(f, QStringLiteral("index_img/d.jpg.html"))
            .endsWith(QStringLiteral("|<a href=\"../index2.html\">Zurück zur Übersicht</a>|</html>\r\n")));

    // Twice-size thumbnails exist at twice the size, each listed right after its thumbnail.
    for (const auto &[name, size] : {std::pair{QStringLiteral("a"), QSize(80, 60)},
                                     std::pair{QStringLiteral("mein bild"), QSize(44, 60)}}) {
        // The twice-size file is the thumbnail name with @2x before the extension.
        const QString twice = f.outFile(QStringLiteral("index_img/tn_") + name + QStringLiteral("@2x.jpg"));
        EXPECT_EQ(QImage(twice).size(), size) << name.toStdString();
        const qsizetype at = report.uploadList.indexOf(twice);
        // Requiring a position above zero shows the file is listed, since indexOf gives -1
        // otherwise. It also makes at - 1 a valid index.
        ASSERT_GT(at, 0) << name.toStdString();
        EXPECT_EQ(report.uploadList[at - 1],
                  f.outFile(QStringLiteral("index_img/tn_") + name + QStringLiteral(".jpg")));
    }
}

// A button picture for the previous link replaces the link text. It gets the picture's own 24×18
// size, and the link text becomes its alt. The ü in the file name is percent-encoded as UTF-8,
// giving %C3%BC.
TEST(NewerTags, ButtonImagesInTodaysLinksHaveTheirSizeAndRole)
{
    GalleryFixture f;
    modern(f);
    ProjectSettings &s = f.input.settings;
    s.chkBtnPrev = 1;
    s.txtBtnPrev = f.path(QStringLiteral("zurück.png"));
    // A real PNG is written so the generator can read its size.
    ASSERT_TRUE(test::writePicture(s.txtBtnPrev, 24, 18, "PNG"));
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
    EXPECT_TRUE(
        page(f, QStringLiteral("index_img/b.jpg.html"))
            .contains(QStringLiteral("|<a href=\"a.jpg.html\" rel=\"prev\"><img src=\"zur%C3%BCck.png\" "
                                     "width=\"24\" height=\"18\" alt=\"Vorheriges Bild\"></a>|")));
}

// A design without the newer tags must produce the same HTML whether twice-size thumbnails are on
// or off. The only difference allowed is the two extra @2x files.
TEST(NewerTags, TwiceSizeThumbnailsLeaveOlderDesignsByteForByte)
{
    // Both arrays are indexed by the twice-size flag, 0 or 1.
    QMap<QString, QByteArray> pages[2];
    QStringList files[2];
    for (const int twice : {0, 1}) {
        GalleryFixture f;
        ProjectSettings &s = f.input.settings;
        s.chkGenThumbnails = 1;
        s.chkThumbs2x = twice;
        f.setTemplate("<head><title><VIGNETTARIUM_TITLE></title></head><VIGNETTARIUM_SOURCE>"
                      "<VIGNETTARIUM_NAVIGATION><VIGNETTARIUM_PICDESC>");
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
        files[twice] = f.outputFiles();
        for (const QString &file : files[twice]) {
            if (file.endsWith(QLatin1String(".html")))
                pages[twice][file] = test::readFile(f.outFile(file));
        }
    }
    EXPECT_EQ(pages[0], pages[1]);
    // Taking the files of the plain run out of the twice-size run leaves only the added files.
    // removeOne takes away one entry per name, and the comparison also fixes their order.
    QStringList added = files[1];
    for (const QString &file : files[0])
        added.removeOne(file);
    EXPECT_EQ(added, QStringList(
                         {QStringLiteral("index_img/tn_a@2x.jpg"), QStringLiteral("index_img/tn_b@2x.jpg")}));
}

TEST(NewerTags, TwiceSizeNamesDoNotCollide)
{
    GalleryFixture f;
    modern(f);
    // The thumbnail of the second would be the twice-size thumbnail of the first.
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("a@2x.jpg")});
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed);
    // The upload list has no duplicate paths: its size equals the size of its set.
    EXPECT_EQ(report.uploadList.size(),
              QSet<QString>(report.uploadList.begin(), report.uploadList.end()).size());
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/tn_a@2x-2.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/tn_a@2x-2@2x.jpg"))));
}

TEST(NewerTags, LanguageFooterLinkAndSocialLines)
{
    // A new project's default address counts as no address: its footer is empty, as in the case
    // with no address at all.
    const QString defaults = defaultSettings(QString()).txtLinkWeb;
    const QString chosen = QStringLiteral("https://example.com/mein album");
    // Language indexes 0 to 3 give de, en, es and fr. The footer appears whenever a chosen address
    // is set. Only when linkWeb is set do the images become absolute URLs under that address and
    // og:url appear.
    struct Case {
        const char *name;
        int language;
        QString address;
        int linkWeb;
        QString lang;
        QString footer;
        QString indexImage;
        QString pictureImage;
        QString pictureUrl; // empty: no og:url
    } cases[] = {
        {"address of a new project", 0, defaults, 1, "de", "", "index_img/tn_a@2x.jpg", "a.jpg", ""},
        {"no address", 1, "", 1, "en", "", "index_img/tn_a@2x.jpg", "a.jpg", ""},
        {"chosen address, not linked", 2, chosen, 0, "es",
         "<a href=\"https://example.com/mein%20album\">https://example.com/mein album</a>",
         "index_img/tn_a@2x.jpg", "a.jpg", ""},
        {"chosen address, linked", 3, chosen, 1, "fr",
         "<a href=\"https://example.com/mein%20album\">https://example.com/mein album</a>",
         "https://example.com/mein%20album/index_img/tn_a@2x.jpg",
         "https://example.com/mein%20album/index_img/a.jpg",
         "https://example.com/mein%20album/index_img/a.jpg.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GalleryFixture f;
        modern(f);
        ProjectSettings &s = f.input.settings;
        s.optLanguage = c.language;
        s.txtLinkWeb = c.address;
        s.chkLinkWeb = c.linkWeb;
        // The template has no index block, so the index holds only the meta lines, the template's
        // own newline and the footer.
        f.setTemplate("<html lang=\"<VIGNETTARIUM_LANG>\"><VIGNETTARIUM_SOCIALMETA>\n<VIGNETTARIUM_WEBLINK>"
                      "<VIGNETTARIUM_THUMB></VIGNETTARIUM_THUMB>");
        f.addPicture(QStringLiteral("a.jpg"));
        // A description holding a CRLF, markup and quotes. Its og:description must show the line
        // break as a space, drop the tags and escape the quotes.
        f.input.pictures.last().FileDesc = QStringLiteral("Erste Zeile\r\n<b>zweite</b> \"Zeile\"");
        ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);

        // Builds one meta element, such as <meta property="og:title" content="...">.
        const auto line = [](const char *attribute, const char *name, const QString &content) {
            return QStringLiteral("<meta %1=\"%2\" content=\"%3\">")
                .arg(QLatin1String(attribute), QLatin1String(name), content);
        };
        const QString index = page(f, QStringLiteral("index.html"));
        // The index's description is the first picture's title, and its image is that picture's
        // twice-size thumbnail. Each meta line ends in CRLF, except the last, which is followed by
        // the template's plain \n.
        QString expectedIndex =
            QStringLiteral("<html lang=\"%1\">").arg(c.lang) +
            line("property", "og:type", QStringLiteral("website")) + QStringLiteral("\r\n") +
            line("property", "og:title", QStringLiteral("Meine Bildergalerie")) + QStringLiteral("\r\n") +
            line("property", "og:description", QStringLiteral("Titel a.jpg")) + QStringLiteral("\r\n") +
            line("property", "og:image", c.indexImage) + QStringLiteral("\r\n");
        if (!c.pictureUrl.isEmpty())
            expectedIndex +=
                line("property", "og:url", QStringLiteral("https://example.com/mein%20album/index.html")) +
                QStringLiteral("\r\n");
        expectedIndex += line("name", "twitter:card", QStringLiteral("summary")) + QStringLiteral("\r\n") +
                         line("name", "twitter:title", QStringLiteral("Meine Bildergalerie")) +
                         QStringLiteral("\r\n") +
                         line("name", "twitter:description", QStringLiteral("Titel a.jpg")) +
                         QStringLiteral("\r\n") + line("name", "twitter:image", c.indexImage) +
                         QStringLiteral("\n") + c.footer + QStringLiteral("\r\n");
        EXPECT_EQ(index.toStdString(), expectedIndex.toStdString());

        // The picture page uses the picture's title and a large-image card instead of "summary".
        // Its image is the picture itself.
        const QString picture = page(f, QStringLiteral("index_img/a.jpg.html"));
        EXPECT_TRUE(picture.contains(line("property", "og:title", QStringLiteral("Titel a.jpg"))));
        EXPECT_TRUE(picture.contains(
            line("property", "og:description", QStringLiteral("Erste Zeile zweite &quot;Zeile&quot;"))));
        EXPECT_TRUE(picture.contains(line("property", "og:image", c.pictureImage)));
        EXPECT_TRUE(picture.contains(line("name", "twitter:card", QStringLiteral("summary_large_image"))));
        EXPECT_EQ(picture.contains(QLatin1String("og:url")), !c.pictureUrl.isEmpty());
        if (!c.pictureUrl.isEmpty()) {
            EXPECT_TRUE(picture.contains(line("property", "og:url", c.pictureUrl)));
        }
    }
}

// The background style names only what is set. A picture background chosen without a picture file
// gives an empty style attribute on both pages.
TEST(NewerTags, BackgroundStyleNamesOnlyWhatIsSet)
{
    const struct {
        const char *name;
        int kind;
        const char *picture;
        const char *index;
        const char *page;
    } cases[] = {
        {"colour", 0, "", "background-color:#FFFFFF", "background-color:#FFFFFF"},
        {"picture", 1, "mein papier.jpg", "background-image:url('index_img/mein%20papier.jpg')",
         "background-image:url('mein%20papier.jpg')"},
        {"picture chosen but none given", 1, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GalleryFixture f;
        modern(f);
        ProjectSettings &s = f.input.settings;
        s.optBG = c.kind;
        // A picture file is written only for the cases that name one, so the third case really has
        // none.
        if (*c.picture) {
            s.BGfx = f.path(QString::fromUtf8(c.picture));
            ASSERT_TRUE(test::writePicture(s.BGfx, 8, 8, "JPEG"));
        }
        f.setTemplate("<body style=\"<VIGNETTARIUM_BGSTYLE>\"><VIGNETTARIUM_THUMB></VIGNETTARIUM_THUMB>");
        f.addPicture(QStringLiteral("a.jpg"));
        ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
        // The empty thumbnail block adds nothing, so each page is just the body tag and CRLF. On
        // the index the background URL gains the index_img/ prefix.
        EXPECT_EQ(page(f, QStringLiteral("index.html")).toStdString(),
                  "<body style=\"" + std::string(c.index) + "\">\r\n");
        EXPECT_EQ(page(f, QStringLiteral("index_img/a.jpg.html")).toStdString(),
                  "<body style=\"" + std::string(c.page) + "\">\r\n");
    }
}

// A text counts as a design when it has a source tag or a complete thumbnail block. A lone
// thumbnail field tag does not count, and neither does a lowercase tag.
TEST(NewerTags, AThumbnailBlockMakesATemplate)
{
    for (const auto &[text, valid] :
         {std::pair{"<VIGNETTARIUM_SOURCE>", true},
          std::pair{"<ul><VIGNETTARIUM_THUMB><li></VIGNETTARIUM_THUMB></ul>", true},
          std::pair{"<VIGNETTARIUM_TNSRC>", false}, std::pair{"<vignettarium_thumb>", false}})
        EXPECT_EQ(isDesignTemplate(QString::fromUtf8(text)), valid) << text;
}

} // namespace
} // namespace vtm
