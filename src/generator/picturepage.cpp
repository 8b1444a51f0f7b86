// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturepage.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "imaging/picture.h"
#include "indextable.h"
#include "picturevalues.h"

namespace vtm {

namespace {

// Each fragment begins with the `.html">` that ends an href, so the caller writes only the page's
// base name before it and the fragment closes the link.
struct LinkTexts {
    const char *previous;
    const char *next;
    const char *index;
};

// Languages 1, 2 and 3 give English, Spanish and French. 0 and any other number give German, the
// same order as pageLanguage's codes de, en, es, fr.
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
    // Only the button's file name is used, so src and alt name the file beside the page. The name
    // is address-escaped in src and attribute-escaped in alt.
    const QString name = fileNamePart(buttonPath);
    return QLatin1String(".html\"><img src=\"") + addressText(name) + QLatin1String("\"  border=\"") +
           border + QLatin1String("\" alt=\"") + attributeText(name) + QLatin1String("\"></a>");
}

// The picture as the older pages show it, in the link to the web address where asked.
void appendPicture(QString &block, const OutputLayout &layout, const PageSettings &s,
                   const PictureEntry &picture, const QString &name, const QString &border)
{
    // The anchor opens before the img and closes after it under the same linkToWeb test, so the
    // tags stay balanced.
    if (s.linkToWeb)
        block += QLatin1String("<a href=\"") + s.webAddress + QLatin1String("\" target=\"_blank\">");
    // The alt text is the source file name. The title attribute, from FileTitle, is added only
    // with tool tips.
    block += QLatin1String("<img src=\"") + addressText(layout.originalName(name)) +
             QLatin1String("\" border=\"") + border + QLatin1String("\" alt=\"") +
             attributeText(picture.FileName);
    if (s.toolTips)
        block += QLatin1String("\" title=\"") + attributeText(picture.FileTitle);
    block += QLatin1String("\">");
    if (s.linkToWeb)
        block += QLatin1String("</a>");
}

} // namespace

// Builds the older design's parts for picture i. The block holds the picture or player, the
// caption and spacing. The parts also hold the previous, next and index links, the description and
// the slideshow line. pictures and names are read side by side at i.
PicturePageParts buildPicturePage(const GalleryPlan &plan, const QList<PictureEntry> &pictures,
                                  const QStringList &names, int i, std::optional<qint64> shownFileBytes,
                                  const QLocale &locale)
{
    const OutputLayout &layout = plan.layout;
    const PageSettings &s = plan.page;
    const PictureEntry &picture = pictures[i];
    const QString border = s.border ? QStringLiteral("2") : QStringLiteral("0");
    const QString &font = s.font;
    const LinkTexts texts = linkTexts(s.language);
    // names[i + 1] is read whenever i is below count - 1, and count comes from pictures. So names
    // must be at least as long as pictures.
    const int count = static_cast<int>(pictures.size());
    PicturePageParts parts;

    if (OutputLayout::isClip(names[i])) {
        // Older designs know no player: a clip's page gets one in the place of the picture.
        const QString poster = !layout.thumbnails    ? QString()
                               : layout.thumbnails2x ? layout.thumbnail2xName(names[i])
                                                     : layout.thumbnailName(names[i]);
        parts.block +=
            QLatin1String("<video controls playsinline preload=\"metadata\"") +
            (poster.isEmpty() ? QString()
                              : QLatin1String(" poster=\"") + addressText(poster) + QLatin1Char('"')) +
            QLatin1String(" src=\"") + addressText(layout.originalName(names[i])) + QLatin1Char('"') +
            (s.toolTips ? QLatin1String(" title=\"") + attributeText(picture.FileTitle) + QLatin1Char('"')
                        : QString()) +
            QLatin1String("></video>");
    } else {
        appendPicture(parts.block, layout, s, picture, names[i], border);
    }
    // The caption is wrapped in a font tag only when a font is set. Otherwise it follows a plain
    // line break.
    if (s.fileNameCaptions) {
        const QString caption = pictureCaption(s, picture);
        if (!font.isEmpty())
            parts.block += QLatin1String("<br><font face=\"") + font + QLatin1String("\">") + caption +
                           QLatin1String("</font>");
        else
            parts.block += QLatin1String("<br>") + caption;
    }
    // The two breaks separate the picture from the link row. They are written even when the
    // picture has no neighbours.
    if (s.previousNextLinks)
        parts.block += QLatin1String("<br><br>");

    // previous ends with two non-breaking spaces, and next and index begin with them. Written in
    // that order, the three links come out evenly spaced.
    if (s.previousNextLinks && i > 0) {
        parts.previous = QLatin1String("<a href=\"") + addressText(names[i - 1]) +
                         (s.previousButton.used ? buttonImage(s.previousButton.path, border)
                                                : QString::fromUtf8(texts.previous)) +
                         QLatin1String("&nbsp;&nbsp;");
    }
    if (s.previousNextLinks && i < count - 1) {
        parts.next =
            QLatin1String("&nbsp;&nbsp;<a href=\"") + addressText(names[i + 1]) +
            (s.nextButton.used ? buttonImage(s.nextButton.path, border) : QString::fromUtf8(texts.next));
    }
    // With one index page the address is baseName alone. With more, the number from pageOf(i) is
    // appended; for example, baseName "index" on page 2 gives "index2". With ownFolder the page is
    // one folder down, so "../" leads.
    if (!s.newWindow) {
        QString address = layout.baseName;
        if (layout.pageCount > 1)
            address += QString::number(layout.pageOf(i));
        parts.index =
            QLatin1String("&nbsp;&nbsp;<a href=\"") +
            (layout.ownFolder ? QLatin1String("../") : QLatin1String("")) + addressText(address) +
            (s.indexButton.used ? buttonImage(s.indexButton.path, border) : QString::fromUtf8(texts.index));
    }

    // <SIZE> becomes the kilobyte text of the shown file, or is removed when no length is given.
    // The rest of FileDesc is inserted as HTML without escaping.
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
    // Example: `.html">Next Image</a>` has '>' at 6, so start is 7. The last '<' is at 17, so
    // mid(7, 10) gives "Next Image". Without a '>' in the fragment, indexOf gives -1 and start
    // becomes 0.
    const QString text = QString::fromUtf8(fragment);
    const qsizetype start = text.indexOf(QLatin1Char('>')) + 1;
    return text.mid(start, text.lastIndexOf(QLatin1Char('<')) - start);
}

// rel is null for the index link, so no rel attribute is written. Without a button, the role words
// are the link text.
QString modernLink(const QString &address, const char *rel, bool button, const QString &buttonPath,
                   const char *words)
{
    QString link = QLatin1String("<a href=\"") + address + QLatin1Char('"');
    if (rel)
        link += QLatin1String(" rel=\"") + QLatin1String(rel) + QLatin1Char('"');
    link += QLatin1Char('>');
    // The words are attribute-escaped once and serve both as the link text and as the button's alt
    // text.
    const QString role = attributeText(linkWords(words));
    if (!button)
        return link + role + QLatin1String("</a>");
    link += QLatin1String("<img src=\"") + fileAddress(fileNamePart(buttonPath)) + QLatin1Char('"');
    // width and height are added only when probePictureSize gives a size for the button file at
    // build time.
    if (const auto size = probePictureSize(buttonPath))
        link += QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size->width()).arg(size->height());
    return link + QLatin1String(" alt=\"") + role + QLatin1String("\"></a>");
}

} // namespace

// Unlike buildPicturePage, the neighbours are addressed by their full page names through
// fileAddress. The index is addressed by indexPageName of the picture's page, with "../" when
// pages sit in their own folder.
NavigationLinks navigationLinks(const GalleryPlan &plan, const QStringList &names, int i)
{
    const OutputLayout &layout = plan.layout;
    const PageSettings &s = plan.page;
    const LinkTexts texts = linkTexts(s.language);
    NavigationLinks links;
    if (s.previousNextLinks && i > 0)
        links.previous = modernLink(fileAddress(OutputLayout::pageName(names[i - 1])), "prev",
                                    s.previousButton.used, s.previousButton.path, texts.previous);
    if (s.previousNextLinks && i < names.size() - 1)
        links.next = modernLink(fileAddress(OutputLayout::pageName(names[i + 1])), "next", s.nextButton.used,
                                s.nextButton.path, texts.next);
    if (!s.newWindow) {
        QString address = layout.indexPageName(layout.pageOf(i));
        if (layout.ownFolder)
            address.prepend(QLatin1String("../"));
        links.index =
            modernLink(fileAddress(address), nullptr, s.indexButton.used, s.indexButton.path, texts.index);
    }
    return links;
}

// The last picture gets no refresh, so the slideshow stops there. slideshowSeconds is a string
// inserted as it stands. The leading line break puts the meta tag on its own line after <head>.
QString slideshowLine(const PageSettings &s, const QStringList &names, int i)
{
    if (!s.slideshow || i >= names.size() - 1)
        return {};
    return QLatin1String("\r\n<meta http-equiv=\"refresh\" content=\"") + s.slideshowSeconds +
           QLatin1String("; URL=") + addressText(OutputLayout::pageName(names[i + 1])) + QLatin1String("\">");
}

} // namespace vtm
