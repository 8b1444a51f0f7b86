// SPDX-License-Identifier: GPL-3.0-or-later
// Whole pages of small galleries, byte for byte.
#include "generatorfixture.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;

// A table cell with a linked thumbnail or picture as index pages write it; `link` is what follows
// the address's closing quote and blank (the link-target fragment), `img` what follows the alt text.
QByteArray cell(const QByteArray &href, const QByteArray &src, const QByteArray &alt,
                const QByteArray &link = "", const QByteArray &img = "", const QByteArray &border = "0")
{
    // The blank after the href's closing quote stays even when link is empty, which gives `" >`.
    // img follows the alt's closing quote directly, and border defaults to 0.
    return "<td><div align=\"center\"><a href=\"" + href + "\" " + link + "><img src=\"" + src +
           "\" border=\"" + border + "\" alt=\"" + alt + "\"" + img + "></a></div></td>";
}

// The thumbnail cell of picture pN.jpg in a gallery with own folder "index_img".
QByteArray thumbCell(int n)
{
    // With captions and tool tips off, the alt text is the file name itself.
    const QByteArray name = "p" + QByteArray::number(n) + ".jpg";
    return cell("index_img/" + name + ".html", "index_img/tn_" + name, name);
}

// Cells for pN.jpg with N from `from` to `to` inclusive; from greater than to gives none.
QByteArray thumbCells(int from, int to)
{
    QByteArray cells;
    for (int n = from; n <= to; ++n)
        cells += thumbCell(n);
    return cells;
}

// Filler cell that pads a short last row to the row length, each one preceded by an empty line.
const QByteArray kEmptyCell = "\r\n\r\n<td></td>";
// Every row, full or padded, ends with this and an empty line.
const QByteArray kRowEnd = "</tr>\r\n\r\n";

// Names p1.jpg to pcount.jpg, in that order.
QStringList pictureNames(int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << QStringLiteral("p%1.jpg").arg(n);
    return names;
}

// Thumbnails on; no font, captions, tool tips: each case turns on what it shows.
void plain(GalleryFixture &f)
{
    // The baseline for every case: no font, no captions, no title attributes, and thumbnails on.
    ProjectSettings &s = f.input.settings;
    s.TextFont.clear();
    s.chkGenThumbnails = 1;
    s.chkShowFileName0 = 0;
    s.chkToolTips = 0;
}

// One gallery to build and check. setup runs after plain, expected holds whole files compared byte
// for byte, and absent lists paths below the target folder that must not exist.
struct PageCase {
    const char *name;
    std::function<void(GalleryFixture &)> setup;
    std::vector<std::pair<QString, QByteArray>> expected; // file below the target folder -> content
    QStringList absent = {};
};

void runCases(const std::vector<PageCase> &cases)
{
    // Each case gets a fresh fixture. plain runs first, so a setup can turn back on anything plain
    // switched off.
    for (const PageCase &c : cases) {
        GalleryFixture f;
        plain(f);
        c.setup(f);
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << c.name;
        EXPECT_TRUE(report.failures.isEmpty())
            << c.name << ": " << report.failures.value(0).reason.toStdString();
        for (const auto &[file, content] : c.expected) {
            // Compared as std::string so that a mismatch prints both pages in full.
            EXPECT_EQ(test::readFile(f.outFile(file)).toStdString(), content.toStdString())
                << c.name << ": " << file.toStdString();
        }
        for (const QString &file : c.absent)
            EXPECT_FALSE(QFileInfo::exists(f.outFile(file))) << c.name << ": " << file.toStdString();
    }
}

TEST(IndexPages, TablesRowsCaptionsAndPages)
{
    // Seven pictures fill rows of three, and p7's row is padded with two empty cells. A gallery of
    // one page is written as index.html, so index1.html must not exist.
    runCases({
        {"seven pictures, three per row, no captions",
         [](GalleryFixture &f) { f.addPictures(pictureNames(7)); },
         {{"index.html", "<table>\r\n<tr>\r\n" + thumbCells(1, 3) + kRowEnd + "<tr>\r\n" + thumbCells(4, 6) +
                             kRowEnd + "<tr>\r\n" + thumbCell(7) + kEmptyCell + kEmptyCell + kRowEnd +
                             "</table>\r\n"}},
         {"index1.html"}},
        {"captions with font, without extension",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(4));
             // A font adds an empty font pair before the table and wraps each caption.
             // chkShowFileName1 drops the extension, giving p1 rather than p1.jpg. Each caption
             // row follows its thumbnail row and is padded in the same way.
             f.input.settings.TextFont = QStringLiteral("Arial");
             f.input.settings.chkShowFileName0 = 1;
             f.input.settings.chkShowFileName1 = 1;
         },
         {{"index.html",
           "<font face=\"Arial\"></font><table>\r\n<tr>\r\n" + thumbCells(1, 3) + kRowEnd +
               "<tr><td align=\"center\"><font face=\"Arial\"><font size=\"-1\">p1</font></font></td>"
               "<td align=\"center\"><font face=\"Arial\"><font size=\"-1\">p2</font></font></td>"
               "<td align=\"center\"><font face=\"Arial\"><font size=\"-1\">p3</font></font></td>" +
               kRowEnd + "<tr>\r\n" + thumbCell(4) + kEmptyCell + kEmptyCell + kRowEnd +
               "<tr><td align=\"center\"><font face=\"Arial\"><font size=\"-1\">p4</font></font></td>" +
               kEmptyCell + kEmptyCell + kRowEnd + "</table>\r\n"}}},
        {"captions without font, with extension",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(2));
             f.input.settings.chkShowFileName0 = 1;
             // Two per row leaves no row to pad. Without a font, each caption keeps only the size
             // -1 font.
             f.input.settings.txtMaxPicsPerLine = QStringLiteral("2");
         },
         {{"index.html", "<table>\r\n<tr>\r\n" + thumbCells(1, 2) + kRowEnd +
                             "<tr><td align=\"center\"><font size=\"-1\">p1.jpg</font></td>"
                             "<td align=\"center\"><font size=\"-1\">p2.jpg</font></td>" +
                             kRowEnd + "</table>\r\n"}}},
        {"ten pictures, nine per page: two pages with German page links",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(10));
             // Ten pictures at nine per page give index1.html and index2.html and no index.html.
             // The navigation bolds the current page's link and uses the German "Seite".
             f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVIGATION>");
         },
         {{"index1.html", "<table>\r\n<tr>\r\n" + thumbCells(1, 3) + kRowEnd + "<tr>\r\n" + thumbCells(4, 6) +
                              kRowEnd + "<tr>\r\n" + thumbCells(7, 9) + kRowEnd +
                              "</table>\r\n\r\n<br><br>\r\n|&nbsp;&nbsp;&nbsp;"
                              "<b><a href=\"index1.html\">Seite 1</a></b>&nbsp;&nbsp;&nbsp;\r\n"
                              "<a href=\"index2.html\">Seite 2</a>&nbsp;&nbsp;&nbsp;\r\n\r\n"},
          {"index2.html", "<table>\r\n<tr>\r\n" + thumbCell(10) + kEmptyCell + kEmptyCell + kRowEnd +
                              "</table>\r\n\r\n<br><br>\r\n|&nbsp;&nbsp;&nbsp;"
                              "<a href=\"index1.html\">Seite 1</a>&nbsp;&nbsp;&nbsp;\r\n"
                              "<b><a href=\"index2.html\">Seite 2</a></b>&nbsp;&nbsp;&nbsp;\r\n\r\n"}},
         {"index.html"}},
        {"nine pictures: one page without navigation",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(9));
             // With a single page both navigation tags are empty, and the SUB block appears only
             // on picture pages, so the index is just "[|]".
             f.setTemplate(
                 "[<VIGNETTARIUM_NAVIGATION>|<VIGNETTARIUM_NAVPAGELINKS>]<VIGNETTARIUM_SUB><VIGNETTARIUM_"
                 "SOURCE></VIGNETTARIUM_SUB>");
         },
         {{"index.html", "[|]\r\n"}},
         {"index1.html"}},
        {"three pages in French, font-wrapped",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(7));
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("3");
             // optLanguage 3 gives "Page" and 2 gives "Página"; 0 gives German and 1 English, as
             // the picture page tests show. The font wraps the whole link list.
             f.input.settings.optLanguage = 3;
             f.input.settings.TextFont = QStringLiteral("Arial");
             f.setTemplate(
                 "<VIGNETTARIUM_NAVPAGELINKS><VIGNETTARIUM_SUB><VIGNETTARIUM_SOURCE></VIGNETTARIUM_SUB>");
         },
         {{"index2.html",
           "<font face=\"Arial\">&nbsp;&nbsp;&nbsp;<a href=\"index1.html\">Page 1</a>&nbsp;&nbsp;&nbsp;\r\n"
           "<b><a href=\"index2.html\">Page 2</a></b>&nbsp;&nbsp;&nbsp;\r\n"
           "<a href=\"index3.html\">Page 3</a>&nbsp;&nbsp;&nbsp;\r\n</font>\r\n"}}},
        {"Spanish and English page words",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(2));
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("1");
             f.input.settings.optLanguage = 2;
             // The base name renames the index pages, so here they are galerie1.html and
             // galerie2.html.
             f.input.settings.txtBaseName = QStringLiteral("galerie");
             f.setTemplate(
                 "<VIGNETTARIUM_NAVPAGELINKS><VIGNETTARIUM_SUB><VIGNETTARIUM_SOURCE></VIGNETTARIUM_SUB>");
         },
         {{"galerie1.html",
           "&nbsp;&nbsp;&nbsp;<b><a href=\"galerie1.html\">Página 1</a></b>&nbsp;&nbsp;&nbsp;\r\n"
           "<a href=\"galerie2.html\">Página 2</a>&nbsp;&nbsp;&nbsp;\r\n\r\n"}}},
        {"ten per page, four per row: rows of 4, 4 and 2",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(10));
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("10");
             // With ten per page and four per row, the last row holds p9 and p10 and two empty
             // cells.
             f.input.settings.txtMaxPicsPerLine = QStringLiteral("4");
         },
         {{"index.html", "<table>\r\n<tr>\r\n" + thumbCells(1, 4) + kRowEnd + "<tr>\r\n" + thumbCells(5, 8) +
                             kRowEnd + "<tr>\r\n" + thumbCells(9, 10) + kEmptyCell + kEmptyCell + kRowEnd +
                             "</table>\r\n"}}},
        {"the last place of a page ends its row",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(3));
             // Two per page at three per row: each page's last picture ends its row. So page one's
             // row gets one empty cell and page two's row gets two.
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("2");
         },
         {{"index1.html", "<table>\r\n<tr>\r\n" + thumbCells(1, 2) + kEmptyCell + kRowEnd +
                              "</table>\r\n\r\n<br><br>\r\n\r\n"},
          {"index2.html", "<table>\r\n<tr>\r\n" + thumbCell(3) + kEmptyCell + kEmptyCell + kRowEnd +
                              "</table>\r\n\r\n<br><br>\r\n\r\n"}}},
        {"thumbnails only: no link, no originals, no picture pages",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(1));
             // Without links the img stands directly in the div, and neither the original nor its
             // picture page is written.
             f.input.settings.chkThumbsOnly = 1;
         },
         {{"index.html",
           "<table>\r\n<tr>\r\n<td><div align=\"center\"><img src=\"index_img/tn_p1.jpg\" border=\"0\" "
           "alt=\"p1.jpg\"></div></td>" +
               kEmptyCell + kEmptyCell + kRowEnd + "</table>\r\n"}},
         {"index_img/p1.jpg", "index_img/p1.jpg.html"}},
        {"own folder off, tool tips and border on",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(1));
             // Without an own folder, pages and thumbnails lie beside the index and no index_img
             // exists. The tool tip becomes a title after the alt, and the border becomes 2.
             f.input.settings.chkPicsOwnFolder = 0;
             f.input.settings.chkToolTips = 1;
             f.input.settings.chkBorder = 1;
             f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
         },
         {{"index.html", "<table>\r\n<tr>\r\n" +
                             cell("p1.jpg.html", "tn_p1.jpg", "p1.jpg", "", " title=\"Titel p1.jpg\"", "2") +
                             kRowEnd + "</table>\r\n"}},
         {"index_img"}},
    });
}

TEST(IndexPages, WithoutThumbnailsTheBrowserScalesTheOriginal)
{
    // Builds a setup for a 64x48 p1.jpg with thumbnails off, a height of 24 and a width of 40, and
    // lets each case choose how these apply.
    const auto withSize = [](std::function<void(ProjectSettings &)> size) {
        return [size](GalleryFixture &f) {
            f.addPicture(QStringLiteral("p1.jpg"), 64, 48);
            f.input.settings.chkGenThumbnails = 0;
            f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
            f.input.settings.txtSize0 = QStringLiteral("24");
            f.input.settings.txtSize1 = QStringLiteral("40");
            size(f.input.settings);
        };
    };
    // The single-cell index, with the size attributes placed between src and border.
    const auto page = [](const QByteArray &sizes) {
        return QByteArray(
            "<table>\r\n<tr>\r\n<td><div align=\"center\"><a href=\"index_img/p1.jpg.html\" ><img "
            "src=\"index_img/p1.jpg\"" +
            sizes + " border=\"0\" alt=\"p1.jpg\"></a></div></td></tr>\r\n\r\n</table>\r\n");
    };
    // Worked sizes for the 64x48 original. A height of 24 gives a width of 64*24/48 = 32, a width
    // of 40 gives a height of 48*40/64 = 30, both as given keep 40x24, and 25 percent gives 16x12.
    // The given value is written first.
    runCases({
        {"width follows the height",
         withSize([](ProjectSettings &s) { s.chkRelativity = 1; }),
         {{"index.html", page(" width=\"32\" height=\"24\"")}}},
        {"height follows the width",
         withSize([](ProjectSettings &s) { s.chkRelativityH2B = 1; }),
         {{"index.html", page(" height=\"30\" width=\"40\"")}}},
        {"both given",
         withSize([](ProjectSettings &) {}),
         {{"index.html", page(" width=\"40\" height=\"24\"")}}},
        {"percent of the original",
         withSize([](ProjectSettings &s) {
             s.optSize = 1;
             s.txtSize2 = QStringLiteral("25");
         }),
         {{"index.html", page(" width=\"16\" height=\"12\"")}}},
    });
}

TEST(IndexPages, LinkTargets)
{
    // The window name 2id of the third picture comes from its position counted from 0, since the
    // first picture gets 0id below. 97 by 77 is the window the expectation gives its 64x48
    // picture.
    const QByteArray popup = "target=\"2id\" onclick=\"window.open('','2id','top=100,screenX=100,left=100,"
                             "screenY=100,height=77,width=97,scrollbars=no,status=no,toolbar=no,location=no,"
                             "resizable=yes')\"";
    runCases({
        {"new window",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(1));
             // chkNewWin alone opens the picture page in a _blank target.
             f.input.settings.chkNewWin = 1;
             f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
             f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVIGATION>");
         },
         {{"index.html",
           "<table>\r\n<tr>\r\n" +
               cell("index_img/p1.jpg.html", "index_img/tn_p1.jpg", "p1.jpg", "target=\"_blank\"") + kRowEnd +
               "</table>|\r\n"},
          // no way back to the index from a page opened in a window of its own
          {"index_img/p1.jpg.html", "<img src=\"p1.jpg\" border=\"0\" alt=\"p1.jpg\"><br><br>|\r\n"}}},
        {"popup window for the third picture",
         [](GalleryFixture &f) {
             f.addPicture(QStringLiteral("p1.jpg"));
             f.addPicture(QStringLiteral("p2.jpg"));
             f.addPicture(QStringLiteral("p3.jpg"), 64, 48);
             f.input.settings.chkNewWin = 1;
             // With JavaScript the link opens the picture itself, so p3 gets no picture page.
             f.input.settings.chkUseJS = 1;
             f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
             // At one picture per page, p3 lands on index3.html.
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("1");
         },
         {{"index3.html", "<table>\r\n<tr>\r\n" +
                              cell("index_img/p3.jpg", "index_img/tn_p3.jpg", "p3.jpg", popup) + kRowEnd +
                              "</table>\r\n\r\n<br><br>\r\n\r\n"}},
         {"index_img/p3.jpg.html"}},
        {"popup window opening a converted original, every bar on",
         [](GalleryFixture &f) {
             f.addPicture(QStringLiteral("p1.jpg"), 64, 48);
             ProjectSettings &s = f.input.settings;
             // A converted original is linked as p1.jpg.jpg. The bars come out as yes and
             // resizable as no. PosX is written as it stands into left= and PosY into top=, while
             // screenX and screenY stay 100.
             s.chkNewWin = s.chkUseJS = s.chkConvertOPics = 1;
             s.chkScrollBars = s.chkStatusBar = s.chkNavBar = s.chkAddressBox = 1;
             s.chkResizable = 0;
             s.PosX = QStringLiteral("abcd");
             s.PosY = QStringLiteral("7");
             s.txtMaxPicsPerLine = QStringLiteral("1");
         },
         {{"index.html",
           "<table>\r\n<tr>\r\n" +
               cell("index_img/p1.jpg.jpg", "index_img/tn_p1.jpg", "p1.jpg",
                    "target=\"0id\" onclick=\"window.open('','0id','top=7,screenX=100,left=abcd,screenY=100,"
                    "height=329,width=433,scrollbars=yes,status=yes,toolbar=yes,location=yes,resizable=no')"
                    "\"") +
               kRowEnd + "</table>\r\n"}}},
    });
}

const QByteArray kPicturePage = "<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVIGATION>|<VIGNETTARIUM_PICDESC>";

std::function<void(GalleryFixture &)> threePictures(int language)
{
    // Only b.jpg gets a description: a <SIZE> tag, a line break and inline HTML.
    return [language](GalleryFixture &f) {
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        f.input.pictures[1].FileDesc = QStringLiteral("Größe: <SIZE>\r\n<b>Zeile</b> 2");
        f.input.settings.chkToolTips = 1;
        f.input.settings.optLanguage = language;
        f.setTemplate(kPicturePage);
    };
}

// The middle page links to both neighbours' pages and back to ../index.html. <SIZE> becomes 2 KB,
// and the description's line break stays as CRLF inside the paragraph.
QByteArray middlePage(const QByteArray &previous, const QByteArray &next, const QByteArray &back)
{
    return "<img src=\"b.jpg\" border=\"0\" alt=\"b.jpg\" title=\"Titel b.jpg\"><br><br>|<a "
           "href=\"a.jpg.html\">" +
           previous + "</a>&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"c.jpg.html\">" + next +
           "</a>&nbsp;&nbsp;<a href=\"../index.html\">" + back +
           "</a>|<p>Größe: 2 KB\r\n<b>Zeile</b> 2</p>\r\n";
}

TEST(PicturePages, NavigationInEveryLanguageFirstMiddleLast)
{
    // The first page has no previous link, but its next link keeps two leading blanks. The last
    // page has no next link and puts four blanks between previous and back. Languages 0 to 3 are
    // German, English, Spanish and French.
    runCases({
        {"German",
         threePictures(0),
         {{"index_img/a.jpg.html",
           "<img src=\"a.jpg\" border=\"0\" alt=\"a.jpg\" title=\"Titel a.jpg\"><br><br>|&nbsp;&nbsp;<a "
           "href=\"b.jpg.html\">Nächstes Bild</a>&nbsp;&nbsp;<a href=\"../index.html\">Zurück zur "
           "Übersicht</a>|<p></p>\r\n"},
          {"index_img/b.jpg.html", middlePage("Vorheriges Bild", "Nächstes Bild", "Zurück zur Übersicht")},
          {"index_img/c.jpg.html",
           "<img src=\"c.jpg\" border=\"0\" alt=\"c.jpg\" title=\"Titel c.jpg\"><br><br>|<a "
           "href=\"b.jpg.html\">Vorheriges Bild</a>&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"../index.html\">Zurück "
           "zur "
           "Übersicht</a>|<p></p>\r\n"}}},
        {"English",
         threePictures(1),
         {{"index_img/b.jpg.html", middlePage("Previous Image", "Next Image", "Back to Gallery")}}},
        {"Spanish",
         threePictures(2),
         {{"index_img/b.jpg.html",
           middlePage("Cuadro anterior", "Cuadro siguiente", "Volver al índice de la Galería")}}},
        {"French",
         threePictures(3),
         {{"index_img/b.jpg.html", middlePage("Image précédente", "Image suivante", "Retour à l'index")}}},
    });
}

TEST(PicturePages, ButtonsWebLinkCaptionFontAndIndexAddress)
{
    const auto buttons = [](GalleryFixture &f) {
        // Starts from the English three-picture setup; the buttons then replace its design.
        threePictures(1)(f);
        ProjectSettings &s = f.input.settings;
        s.TextFont = QStringLiteral("Arial");
        s.chkShowFileName0 = 1;
        s.chkBorder = 1;
        s.chkLinkWeb = 1;
        s.txtLinkWeb = QStringLiteral("http://example.org/");
        s.chkBtnPrev = s.chkBtnNext = s.chkBtnIdx = 1;
        // The buttons lie outside the gallery, and the run copies them into index_img under their
        // own file names, as the expected files show.
        s.txtBtnPrev = f.path(QStringLiteral("knoepfe/zurueck.gif"));
        s.txtBtnNext = f.path(QStringLiteral("knoepfe/vor.gif"));
        s.txtBtnIdx = f.path(QStringLiteral("knoepfe/index.gif"));
        // Each button file must exist, with the content the copies are checked against.
        for (const QString &b : {s.txtBtnPrev, s.txtBtnNext, s.txtBtnIdx})
            test::writeFile(b, "GIF89a");
        f.setTemplate(
            "<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVPREVPIC>|<VIGNETTARIUM_NAVNEXTPIC>|<VIGNETTARIUM_"
            "NAVINDEX>");
    };
    // Buttons replace the text links whatever the language. The border follows chkBorder and the
    // alt is the button's file name. The web link wraps the picture in a _blank target, and the
    // caption follows it in the font.
    runCases({
        {"buttons whatever the language",
         buttons,
         {{"index_img/b.jpg.html",
           "<a href=\"http://example.org/\" target=\"_blank\"><img src=\"b.jpg\" border=\"2\" alt=\"b.jpg\" "
           "title=\"Titel b.jpg\"></a><br><font face=\"Arial\">b.jpg</font><br><br>|"
           "<font face=\"Arial\"><a href=\"a.jpg.html\"><img src=\"zurueck.gif\"  border=\"2\" "
           "alt=\"zurueck.gif\"></a>&nbsp;&nbsp;</font>|"
           "<font face=\"Arial\">&nbsp;&nbsp;<a href=\"c.jpg.html\"><img src=\"vor.gif\"  border=\"2\" "
           "alt=\"vor.gif\"></a></font>|"
           "<font face=\"Arial\">&nbsp;&nbsp;<a href=\"../index.html\"><img src=\"index.gif\"  border=\"2\" "
           "alt=\"index.gif\"></a></font>\r\n"},
          {"index_img/zurueck.gif", "GIF89a"},
          {"index_img/vor.gif", "GIF89a"},
          {"index_img/index.gif", "GIF89a"}}},
        {"picture links off keeps the way back",
         [](GalleryFixture &f) {
             threePictures(0)(f);
             // Without picture links the previous and next links go, but the way back to the index
             // stays.
             f.input.settings.chkLinkPics = 0;
             f.input.settings.chkToolTips = 0;
             f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVIGATION>");
         },
         {{"index_img/b.jpg.html", "<img src=\"b.jpg\" border=\"0\" alt=\"b.jpg\">|&nbsp;&nbsp;<a "
                                   "href=\"../index.html\">Zurück zur Übersicht</a>\r\n"}}},
        {"the twelfth picture of ten per page links back to the second index page",
         [](GalleryFixture &f) {
             f.addPictures(pictureNames(12));
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("10");
             // p11 and p12 fall on the second index page, and without an own folder the link has
             // no ../ before it.
             f.input.settings.chkPicsOwnFolder = 0;
             f.setTemplate(
                 "<VIGNETTARIUM_NAVINDEX><VIGNETTARIUM_INDEX><VIGNETTARIUM_SOURCE></VIGNETTARIUM_INDEX>");
         },
         {{"p12.jpg.html", "&nbsp;&nbsp;<a href=\"index2.html\">Zurück zur Übersicht</a>\r\n"},
          {"p10.jpg.html", "&nbsp;&nbsp;<a href=\"index1.html\">Zurück zur Übersicht</a>\r\n"}}},
    });
}

TEST(Pages, SlideshowBackgroundFontAndBlocks)
{
    const QByteArray table = "<table>\r\n<tr>\r\n" + thumbCell(1) + kRowEnd + "</table>";
    const QByteArray block = "<img src=\"p1.jpg\" border=\"0\" alt=\"p1.jpg\">";
    // One picture, unlinked, with the given design placed before SOURCE.
    const auto onePicture = [](GalleryFixture &f, const QByteArray &design) {
        f.addPictures(pictureNames(1));
        f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
        f.input.settings.chkLinkPics = 0;
        f.setTemplate(design + "<VIGNETTARIUM_SOURCE>");
    };
    const QByteArray body =
        "<body bgcolor=\"<VIGNETTARIUM_BGCOLOR>\" background=\"<VIGNETTARIUM_BGGFXPATH>\" "
        "text=\"<VIGNETTARIUM_TEXTCOLOR>\">";
    runCases({
        {"slideshow over page boundaries, not on the last page nor on index pages",
         [](GalleryFixture &f) {
             f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
             // The refresh is inserted only after the lowercase <head>; <HEAD> is left alone.
             // b.jpg on page one refreshes to c.jpg on page two. The last picture and every index
             // page get none.
             f.input.settings.chkMetaRef = 1;
             f.input.settings.chkLinkPics = 0;
             f.input.settings.txtMaxPicsPerPage = QStringLiteral("2");
             f.setTemplate("<head><VIGNETTARIUM_SOURCE><HEAD>");
         },
         {{"index_img/a.jpg.html",
           "<head>\r\n<meta http-equiv=\"refresh\" content=\"10; URL=b.jpg.html\"><img "
           "src=\"a.jpg\" border=\"0\" alt=\"a.jpg\"><HEAD>\r\n"},
          {"index_img/b.jpg.html",
           "<head>\r\n<meta http-equiv=\"refresh\" content=\"10; URL=c.jpg.html\"><img "
           "src=\"b.jpg\" border=\"0\" alt=\"b.jpg\"><HEAD>\r\n"},
          {"index_img/c.jpg.html", "<head><img src=\"c.jpg\" border=\"0\" alt=\"c.jpg\"><HEAD>\r\n"},
          {"index2.html", "<head><table>\r\n<tr>\r\n" +
                              cell("index_img/c.jpg.html", "index_img/tn_c.jpg", "c.jpg") + kEmptyCell +
                              kEmptyCell + kRowEnd + "</table>\r\n\r\n<br><br>\r\n<HEAD>\r\n"}}},
        {"background colour",
         [&](GalleryFixture &f) {
             onePicture(f, body);
             // The expected pages show 255 written as #FF0000 and 16711680 as #0000FF, which puts
             // the number's lowest byte first.
             f.input.settings.newBGColor = 255;
             f.input.settings.newTextColor = 16711680;
         },
         {{"index.html", "<body bgcolor=\"#FF0000\" background=\"\" text=\"#0000FF\">" + table + "\r\n"},
          {"index_img/p1.jpg.html",
           "<body bgcolor=\"#FF0000\" background=\"\" text=\"#0000FF\">" + block + "\r\n"}}},
        {"background picture in the own folder",
         [&](GalleryFixture &f) {
             onePicture(f, body);
             // The background picture is copied into the own folder, which the base name renames
             // to meine_img. The index refers to meine_img/bg.gif and the picture page to bg.gif,
             // bgcolor stays empty and the text colour falls back to #000000.
             f.input.settings.optBG = 1;
             f.input.settings.BGfx = f.path(QStringLiteral("muster/bg.gif"));
             f.input.settings.txtBaseName = QStringLiteral("meine");
             test::writeFile(f.input.settings.BGfx, "GIF89a");
         },
         {{"meine.html", "<body bgcolor=\"\" background=\"meine_img/bg.gif\" text=\"#000000\">" +
                             QByteArray(table).replace("index_img/", "meine_img/") + "\r\n"},
          {"meine_img/p1.jpg.html",
           "<body bgcolor=\"\" background=\"bg.gif\" text=\"#000000\">" + block + "\r\n"},
          {"meine_img/bg.gif", "GIF89a"}}},
        {"site title with font",
         [&](GalleryFixture &f) {
             // The default site title is wrapped in the font. The index also keeps its empty font
             // pair before the table.
             onePicture(f, "<VIGNETTARIUM_SITETITLE>|");
             f.input.settings.TextFont = QStringLiteral("Arial");
         },
         {{"index.html",
           "<font face=\"Arial\">Meine Bildergalerie</font>|<font face=\"Arial\"></font>" + table + "\r\n"},
          {"index_img/p1.jpg.html", "<font face=\"Arial\">Meine Bildergalerie</font>|" + block + "\r\n"}}},
        {"site title without font",
         [&](GalleryFixture &f) { onePicture(f, "<VIGNETTARIUM_SITETITLE>|"); },
         {{"index.html", "Meine Bildergalerie|" + table + "\r\n"},
          {"index_img/p1.jpg.html", "Meine Bildergalerie|" + block + "\r\n"}}},
        {"blocks, one of them never closed",
         [&](GalleryFixture &f) {
             onePicture(f, "<VIGNETTARIUM_INDEX>nur Index</VIGNETTARIUM_INDEX><VIGNETTARIUM_SUB>nur "
                           "Bild</VIGNETTARIUM_SUB>|");
             // Replaces the design onePicture set. The SUB block left open keeps "offen" on
             // picture pages and drops it on the index.
             f.setTemplate("<VIGNETTARIUM_INDEX>nur Index</VIGNETTARIUM_INDEX><VIGNETTARIUM_SUB>nur "
                           "Bild</VIGNETTARIUM_SUB>|<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_SUB>offen");
         },
         {{"index.html", "nur Index|" + table + "|\r\n"},
          {"index_img/p1.jpg.html", "nur Bild|" + block + "|offen\r\n"}}},
    });
}

} // namespace
} // namespace vtm
