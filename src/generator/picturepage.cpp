#include "picturepage.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "imaging/picture.h"
#include "indextable.h"
#include "picturevalues.h"

namespace vtm {

namespace {

struct LinkTexts {
    const char *previous;
    const char *next;
    const char *index;
};

LinkTexts linkTexts(int language)
{
    switch (language) {
    case 1:
        return {".html\">Previous Image</a>", ".html\">Next Image</a>", ".html\">Back to Gallery</a>"};
    case 2:
        return {".html\">Cuadro anterior</a>", ".html\">Cuadro siguiente</a>",
                ".html\">Volver al índice de la Galería</a>"};
    case 3:
        return {".html\">Image précédente</a>", ".html\">Image suivante</a>", ".html\">Retour à l'index</a>"};
    default:
        return {".html\">Vorheriges Bild</a>", ".html\">Nächstes Bild</a>",
                ".html\">Zurück zur Übersicht</a>"};
    }
}

// `.html"><img src="prev.gif"  border="0" alt="prev.gif"></a>`: the two blanks are the pages' own.
QString buttonImage(const QString &buttonPath, const QString &border)
{
    const QString name = fileNamePart(buttonPath);
    return QLatin1String(".html\"><img src=\"") + addressText(name) + QLatin1String("\"  border=\"") +
           border + QLatin1String("\" alt=\"") + attributeText(name) + QLatin1String("\"></a>");
}

} // namespace

PicturePageParts buildPicturePage(const ProjectSettings &s, const OutputLayout &layout,
                                  const QList<PictureEntry> &pictures, const QStringList &names, int i,
                                  std::optional<qint64> shownFileBytes, const QLocale &locale)
{
    const PictureEntry &picture = pictures[i];
    const QString border = s.chkBorder == 1 ? QStringLiteral("2") : QStringLiteral("0");
    const QString &font = s.TextFont;
    const LinkTexts texts = linkTexts(s.optLanguage);
    const int count = static_cast<int>(pictures.size());
    PicturePageParts parts;

    if (s.chkLinkWeb == 1)
        parts.block += QLatin1String("<a href=\"") + s.txtLinkWeb + QLatin1String("\" target=\"_blank\">");
    parts.block += QLatin1String("<img src=\"") + addressText(layout.originalName(names[i])) +
                   QLatin1String("\" border=\"") + border + QLatin1String("\" alt=\"") +
                   attributeText(picture.FileName);
    if (s.chkToolTips == 1)
        parts.block += QLatin1String("\" title=\"") + attributeText(picture.FileTitle);
    parts.block += QLatin1String("\">");
    if (s.chkLinkWeb == 1)
        parts.block += QLatin1String("</a>");
    if (s.chkShowFileName0 == 1) {
        const QString caption = pictureCaption(s, picture);
        if (!font.isEmpty())
            parts.block += QLatin1String("<br><font face=\"") + font + QLatin1String("\">") + caption +
                           QLatin1String("</font>");
        else
            parts.block += QLatin1String("<br>") + caption;
    }
    if (s.chkLinkPics == 1)
        parts.block += QLatin1String("<br><br>");

    if (s.chkLinkPics == 1 && i > 0) {
        parts.previous =
            QLatin1String("<a href=\"") + addressText(names[i - 1]) +
            (s.chkBtnPrev == 1 ? buttonImage(s.txtBtnPrev, border) : QString::fromUtf8(texts.previous)) +
            QLatin1String("&nbsp;&nbsp;");
    }
    if (s.chkLinkPics == 1 && i < count - 1) {
        parts.next = QLatin1String("&nbsp;&nbsp;<a href=\"") + addressText(names[i + 1]) +
                     (s.chkBtnNext == 1 ? buttonImage(s.txtBtnNext, border) : QString::fromUtf8(texts.next));
    }
    if (s.chkNewWin == 0) {
        QString address = layout.baseName;
        if (layout.pageCount > 1)
            address += QString::number(layout.pageOf(i));
        parts.index = QLatin1String("&nbsp;&nbsp;<a href=\"") +
                      (layout.ownFolder ? QLatin1String("../") : QLatin1String("")) + addressText(address) +
                      (s.chkBtnIdx == 1 ? buttonImage(s.txtBtnIdx, border) : QString::fromUtf8(texts.index));
    }

    QString description = picture.FileDesc;
    description.replace(QLatin1String("<SIZE>"),
                        shownFileBytes ? kilobyteText(*shownFileBytes, locale) : QString());
    if (!font.isEmpty())
        parts.description = QLatin1String("<p><font face=\"") + font + QLatin1String("\">") + description +
                            QLatin1String("</font></p>");
    else
        parts.description = QLatin1String("<p>") + description + QLatin1String("</p>");

    parts.refreshLine = slideshowLine(s, names, i);
    return parts;
}

namespace {

// The words of a link texts fragment: `.html">Vorheriges Bild</a>` gives "Vorheriges Bild".
QString linkWords(const char *fragment)
{
    const QString text = QString::fromUtf8(fragment);
    const qsizetype start = text.indexOf(QLatin1Char('>')) + 1;
    return text.mid(start, text.lastIndexOf(QLatin1Char('<')) - start);
}

QString modernLink(const QString &address, const char *rel, bool button, const QString &buttonPath,
                   const char *words)
{
    QString link = QLatin1String("<a href=\"") + address + QLatin1Char('"');
    if (rel)
        link += QLatin1String(" rel=\"") + QLatin1String(rel) + QLatin1Char('"');
    link += QLatin1Char('>');
    const QString role = attributeText(linkWords(words));
    if (!button)
        return link + role + QLatin1String("</a>");
    link += QLatin1String("<img src=\"") + fileAddress(fileNamePart(buttonPath)) + QLatin1Char('"');
    if (const auto size = probePictureSize(buttonPath))
        link += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size->width()).arg(size->height());
    return link + QLatin1String(" alt=\"") + role + QLatin1String("\"></a>");
}

} // namespace

NavigationLinks navigationLinks(const ProjectSettings &s, const OutputLayout &layout,
                                const QStringList &names, int i)
{
    const LinkTexts texts = linkTexts(s.optLanguage);
    NavigationLinks links;
    if (s.chkLinkPics == 1 && i > 0)
        links.previous = modernLink(fileAddress(OutputLayout::pageName(names[i - 1])), "prev",
                                    s.chkBtnPrev == 1, s.txtBtnPrev, texts.previous);
    if (s.chkLinkPics == 1 && i < names.size() - 1)
        links.next = modernLink(fileAddress(OutputLayout::pageName(names[i + 1])), "next", s.chkBtnNext == 1,
                                s.txtBtnNext, texts.next);
    if (s.chkNewWin == 0) {
        QString address = layout.indexPageName(layout.pageOf(i));
        if (layout.ownFolder)
            address.prepend(QLatin1String("../"));
        links.index = modernLink(fileAddress(address), nullptr, s.chkBtnIdx == 1, s.txtBtnIdx, texts.index);
    }
    return links;
}

QString slideshowLine(const ProjectSettings &s, const QStringList &names, int i)
{
    if (s.chkMetaRef != 1 || i >= names.size() - 1)
        return {};
    return QLatin1String("\r\n<meta http-equiv=\"refresh\" content=\"") + s.txtMetaRef +
           QLatin1String("; URL=") + addressText(OutputLayout::pageName(names[i + 1])) + QLatin1String("\">");
}

} // namespace vtm
