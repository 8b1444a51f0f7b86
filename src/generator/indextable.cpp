#include "indextable.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "imaging/sizes.h"
#include "linktarget.h"

namespace vtm {

namespace {

const QLatin1String kLineBreak("\r\n");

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

QString pictureCaption(const ProjectSettings &settings, const PictureEntry &picture)
{
    return fileNamePart(picture.FileName, settings.chkShowFileName1 == 1).toHtmlEscaped();
}

QString pageLinks(const OutputLayout &layout, int language, int page)
{
    if (layout.pageCount <= 1)
        return {};
    const QString word = pageWord(language);
    QString links = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    for (int k = 1; k <= layout.pageCount; ++k) {
        const QString link = QLatin1String("<a href=\"") + addressText(layout.indexPageName(k)) +
                             QLatin1String("\">") + word + QString::number(k) + QLatin1String("</a>");
        if (k == page)
            links += QLatin1String("<b>") + link + QLatin1String("</b>");
        else
            links += link;
        links += QLatin1String("&nbsp;&nbsp;&nbsp;") + kLineBreak;
    }
    return links;
}

IndexTableBuilder::IndexTableBuilder(const ProjectSettings &settings, const OutputLayout &layout,
                                     QString linkFragment)
    : m_settings(settings), m_layout(layout), m_fragment(std::move(linkFragment)), m_font(settings.TextFont),
      m_border(settings.chkBorder == 1 ? QStringLiteral("2") : QStringLiteral("0"))
{
}

void IndexTableBuilder::beginPage(int page)
{
    m_page = page;
    m_table.clear();
    if (!m_font.isEmpty())
        m_table += QLatin1String("<font face=\"") + m_font + QLatin1String("\"></font>");
    m_table += QLatin1String("<table>") + kLineBreak;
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
    const QString target =
        m_layout.picturePages ? OutputLayout::pageName(outputName) : m_layout.originalName(outputName);
    return QLatin1String("<a href=\"") + addressText(m_layout.folderPrefix + target) + QLatin1String("\" ") +
           fillLinkTarget(m_fragment, index, opened) + QLatin1String(">");
}

QString IndexTableBuilder::sizeAttributes(QSize original) const
{
    const QSize size = thumbnailSize(m_settings, original);
    const QString width = QLatin1String("\" width=\"") + QString::number(size.width());
    const QString height = QLatin1String("\" height=\"") + QString::number(size.height());
    if (m_settings.optSize != 1 && m_settings.chkRelativity != 1 && m_settings.chkRelativityH2B == 1)
        return height + width;
    return width + height;
}

void IndexTableBuilder::completeCell(int index, const PictureEntry &picture, const QString &outputName,
                                     QSize original, QSize opened)
{
    QString tooltip;
    if (m_settings.chkToolTips == 1)
        tooltip = QLatin1String("\" title=\"") + attributeText(picture.FileTitle);
    const QString alt = QLatin1String("\" border=\"") + m_border + QLatin1String("\" alt=\"") +
                        attributeText(picture.FileName) + tooltip + QLatin1String("\">");

    m_table += QLatin1String("<div align=\"center\">");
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

    if (m_settings.chkShowFileName0 == 1)
        m_captions << pictureCaption(m_settings, picture);
    --m_cellsLeft;
    if (index == m_layout.pictureCount - 1 || m_cellsLeft == 0 || index + 1 == m_page * m_layout.perPage)
        endRow();
}

void IndexTableBuilder::endRow()
{
    const QString emptyCells = QStringLiteral("\r\n\r\n<td></td>").repeated(m_cellsLeft);
    m_table += emptyCells + QLatin1String("</tr>") + kLineBreak + kLineBreak;
    if (m_settings.chkShowFileName0 == 1) {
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
    return {m_table, pageLinks(m_layout, m_settings.optLanguage, m_page)};
}

} // namespace vtm
