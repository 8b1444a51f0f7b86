// SPDX-License-Identifier: GPL-3.0-or-later
#include "indextable.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "linktarget.h"

namespace vtm {

namespace {

// Writes the HTML of an index page's picture table, row by row, and the line of links to every
// index page. IndexTableBuilder keeps per-page state: the table text, the cells still free in the
// current row and the captions gathered for it. Its calls must therefore come in the order
// beginPage, then openCell and completeCell per picture, then completePage. endRow closes a row
// whenever completeCell finds it full or reaches a page or gallery end, then writes a caption row
// under it. Lines end with CRLF.
const QLatin1String kLineBreak("\r\n");

// Language 0 gives the German word, 2 the Spanish one, and any other value the English one; each
// keeps a trailing space before the page number.
QString pageWord(int language)
{
    switch (language) {
    case 0:
        return QStringLiteral("Seite ");
    case 2:
        return QStringLiteral("Página ");
    default:
        return QStringLiteral("Page ");
    }
}

} // namespace

QString pictureCaption(const PageSettings &page, const PictureEntry &picture)
{
    return fileNamePart(picture.FileName, page.captionsWithoutExtension).toHtmlEscaped();
}

QString pageLinks(const OutputLayout &layout, int language, int page)
{
    // A single page needs no navigation, so the caller gets an empty text.
    if (layout.pageCount <= 1)
        return {};
    const QString word = pageWord(language);
    QString links = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    for (int k = 1; k <= layout.pageCount; ++k) {
        const QString link = QLatin1String("<a href=\"") + addressText(layout.indexPageName(k)) +
                             QLatin1String("\">") + word + QString::number(k) + QLatin1String("</a>");
        // The current page's link stays a link but is set in bold; each link is followed by spaces
        // and a CRLF.
        if (k == page)
            links += QLatin1String("<b>") + link + QLatin1String("</b>");
        else
            links += link;
        links += QLatin1String("&nbsp;&nbsp;&nbsp;") + kLineBreak;
    }
    return links;
}

IndexTableBuilder::IndexTableBuilder(const GalleryPlan &plan)
    : m_plan(plan), m_layout(plan.layout), m_pageSettings(plan.page), m_font(plan.page.font),
      m_border(plan.page.border ? QStringLiteral("2") : QStringLiteral("0"))
{
}

void IndexTableBuilder::beginPage(int page)
{
    m_page = page;
    m_table.clear();
    if (!m_font.isEmpty())
        m_table += QLatin1String("<font face=\"") + m_font + QLatin1String("\"></font>");
    m_table += QLatin1String("<table>") + kLineBreak;
    // A fresh page starts with an empty row, so the first openCell opens a <tr>.
    m_cellsLeft = m_layout.perRow;
    m_captions.clear();
}

void IndexTableBuilder::openCell()
{
    if (m_cellsLeft == m_layout.perRow)
        m_table += QLatin1String("<tr>") + kLineBreak;
    m_table += QLatin1String("<td>");
}

QString IndexTableBuilder::linkOpening(int index, const QString &outputName, QSize opened) const
{
    // With picture pages the link goes to the picture's page, otherwise straight to the original
    // (or its converted copy).
    const QString target =
        m_layout.picturePages ? OutputLayout::pageName(outputName) : m_layout.originalName(outputName);
    return QLatin1String("<a href=\"") + addressText(m_layout.folderPrefix + target) + QLatin1String("\" ") +
           fillLinkTarget(m_pageSettings.linkFragment, index, opened) + QLatin1String(">");
}

QString IndexTableBuilder::sizeAttributes(QSize original) const
{
    const QSize size = m_plan.thumbnail.sizeFor(original);
    const QString width = QLatin1String("\" width=\"") + QString::number(size.width());
    const QString height = QLatin1String("\" height=\"") + QString::number(size.height());
    // Each piece opens by closing the previous attribute's quote, so either order yields valid
    // markup; a by-width rule puts height before width.
    if (m_plan.thumbnail.kind == SizeRule::Kind::ByWidth)
        return height + width;
    return width + height;
}

void IndexTableBuilder::completeCell(int index, const PictureEntry &picture, const QString &outputName,
                                     QSize original, QSize opened)
{
    QString tooltip;
    if (m_pageSettings.toolTips)
        tooltip = QLatin1String("\" title=\"") + attributeText(picture.FileTitle);
    const QString alt = QLatin1String("\" border=\"") + m_border + QLatin1String("\" alt=\"") +
                        attributeText(picture.FileName) + tooltip + QLatin1String("\">");

    m_table += QLatin1String("<div align=\"center\">");
    // Without thumbnails the cell shows the original itself, scaled through width and height to
    // the thumbnail rule's size, and always linked.
    if (m_layout.thumbnails) {
        if (!m_layout.thumbnailsOnly)
            m_table += linkOpening(index, outputName, opened);
        m_table += QLatin1String("<img src=\"") +
                   addressText(m_layout.folderPrefix + m_layout.thumbnailName(outputName)) + alt;
        if (!m_layout.thumbnailsOnly)
            m_table += QLatin1String("</a>");
    } else {
        m_table += linkOpening(index, outputName, opened);
        m_table += QLatin1String("<img src=\"") +
                   addressText(m_layout.folderPrefix + m_layout.originalName(outputName)) +
                   sizeAttributes(original) + alt + QLatin1String("</a>");
    }
    m_table += QLatin1String("</div></td>");

    if (m_pageSettings.fileNameCaptions)
        m_captions << pictureCaption(m_pageSettings, picture);
    --m_cellsLeft;
    // The row ends at the gallery's last picture, at a full row, or at the page's last picture.
    // index is zero-based and page one-based, so with 12 per page, index 23 ends page 2.
    if (index == m_layout.pictureCount - 1 || m_cellsLeft == 0 || index + 1 == m_page * m_layout.perPage)
        endRow();
}

void IndexTableBuilder::endRow()
{
    // The missing cells pad the row to perRow columns: with perRow 4 and three pictures, one empty
    // cell follows.
    const QString emptyCells = QStringLiteral("\r\n\r\n<td></td>").repeated(m_cellsLeft);
    m_table += emptyCells + QLatin1String("</tr>") + kLineBreak + kLineBreak;
    if (m_pageSettings.fileNameCaptions) {
        m_table += QLatin1String("<tr>");
        for (const QString &caption : m_captions) {
            if (!m_font.isEmpty())
                m_table += QLatin1String("<td align=\"center\"><font face=\"") + m_font +
                           QLatin1String("\"><font size=\"-1\">") + caption +
                           QLatin1String("</font></font></td>");
            else
                m_table += QLatin1String("<td align=\"center\"><font size=\"-1\">") + caption +
                           QLatin1String("</font></td>");
        }
        // The caption row gets the same padding, so its cells line up with the pictures above.
        m_table += emptyCells + QLatin1String("</tr>") + kLineBreak + kLineBreak;
    }
    m_captions.clear();
    m_cellsLeft = m_layout.perRow;
}

IndexPageParts IndexTableBuilder::completePage()
{
    m_table += QLatin1String("</table>");
    if (m_layout.pageCount > 1)
        m_table += kLineBreak + kLineBreak + QLatin1String("<br><br>") + kLineBreak;
    return {m_table, pageLinks(m_layout, m_pageSettings.language, m_page)};
}

} // namespace vtm
