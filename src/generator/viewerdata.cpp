// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewerdata.h"

#include "filehelpers.h"
#include "picturevalues.h"

#include <QFile>

namespace vtm {

namespace {

struct ViewerLabels {
    const char *dialog;
    const char *close;
    const char *previous;
    const char *next;
    const char *play;
    const char *pause;
    const char *original;
};

// The words on the viewer's buttons, in the language of the pages.
ViewerLabels viewerLabels(int language)
{
    switch (language) {
    case 1:
        return {"Image viewer",    "Close",          "Previous Image", "Next Image",
                "Start slideshow", "Stop slideshow", "Original"};
    case 2:
        return {
            "Visor de imágenes",    "Cerrar",  "Cuadro anterior", "Cuadro siguiente", "Iniciar presentación",
            "Detener presentación", "Original"};
    case 3:
        return {
            "Visionneuse",          "Fermer",  "Image précédente", "Image suivante", "Lancer le diaporama",
            "Arrêter le diaporama", "Original"};
    default:
        return {"Bildbetrachter",  "Schliessen",       "Vorheriges Bild", "Nächstes Bild",
                "Diashow starten", "Diashow anhalten", "Original"};
    }
}

// A web address as typed, with what may not stand in an address percent-encoded.
QString plainWebAddress(const QString &address)
{
    return QString::fromLatin1(address.toUtf8().toPercentEncoding(":/?#[]@!$&'()*+,;=%"));
}

QString member(const char *name, const QString &value)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1String("\":") + value;
}

// The slideshow's pace: the project's seconds when it has a slideshow, else five.
int slideshowSeconds(const PageSettings &p)
{
    bool ok = false;
    const int seconds = p.slideshowSeconds.trimmed().toInt(&ok);
    return p.slideshow && ok && seconds > 0 ? qMin(seconds, 3600) : 5;
}

} // namespace

QString viewerScriptSource(const QString &programFolder)
{
    return programFolder + QLatin1String("/vtmdesign/") + kViewerScriptName;
}

bool viewerWanted(const GalleryPlan &plan, const QString &designText)
{
    const OutputLayout &layout = plan.layout;
    return designText.contains(tags::viewer) && !plan.page.newWindow && !layout.thumbnailsOnly &&
           layout.pictureCount > 0;
}

ViewerPicture viewerPicture(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            QSize shownSize, const QString &description, const QList<ExtraFormat> &formats)
{
    const OutputLayout &l = plan.layout;
    const PageSettings &p = plan.page;
    ViewerPicture v;
    v.file = l.folderPrefix + l.originalName(outputName);
    v.page = l.picturePages ? l.folderPrefix + OutputLayout::pageName(outputName) : v.file;
    if (l.thumbnails)
        v.thumbnail = l.folderPrefix + (l.thumbnails2x && OutputLayout::isClip(outputName)
                                            ? l.thumbnail2xName(outputName)
                                            : l.thumbnailName(outputName));
    v.video = OutputLayout::isClip(outputName);
    for (const ExtraFormat format : formats)
        v.formats.append({extraFormatType(format), OutputLayout::extraName(v.file, format)});
    v.size = shownSize;
    v.alt = picture.FileTitle.trimmed().isEmpty() ? picture.FileName : picture.FileTitle;
    if (p.fileNameCaptions)
        v.caption = fileNamePart(picture.FileName, true);
    v.description = description;
    // A new project's example address is nobody's original.
    if (p.linkToWeb && p.ownWebAddress)
        v.original = plainWebAddress(p.webAddress.trimmed());
    else if (!l.convertedOriginals)
        v.original = fileAddress(v.file); // the viewer may show it smaller than it is
    return v;
}

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 0x20 || u > 0x7e || u == '<' || u == '>' || u == '&') {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString viewerElements(const GalleryPlan &plan, const QList<ViewerPicture> &pictures)
{
    const OutputLayout &l = plan.layout;
    const ViewerLabels words = viewerLabels(plan.page.language);
    const auto word = [](const char *w) { return jsonString(QString::fromUtf8(w)); };
    QString json =
        QLatin1String("{\"labels\":{") + member("dialog", word(words.dialog)) + QLatin1Char(',') +
        member("close", word(words.close)) + QLatin1Char(',') + member("previous", word(words.previous)) +
        QLatin1Char(',') + member("next", word(words.next)) + QLatin1Char(',') +
        member("play", word(words.play)) + QLatin1Char(',') + member("pause", word(words.pause)) +
        QLatin1Char(',') + member("original", word(words.original)) + QLatin1String("},") +
        member("seconds", QString::number(slideshowSeconds(plan.page))) + QLatin1String(",\"pictures\":[");
    for (qsizetype n = 0; n < pictures.size(); ++n) {
        const ViewerPicture &p = pictures[n];
        if (n > 0)
            json += QLatin1Char(',');
        json += QLatin1String("\r\n{") + member("page", jsonString(fileAddress(p.page))) + QLatin1Char(',') +
                member("src", jsonString(fileAddress(p.file)));
        if (p.video)
            json += QLatin1String(",\"video\":true");
        if (!p.size.isEmpty())
            json += QLatin1Char(',') + member("w", QString::number(p.size.width())) + QLatin1Char(',') +
                    member("h", QString::number(p.size.height()));
        if (!p.formats.isEmpty()) {
            json += QLatin1String(",\"formats\":[");
            for (qsizetype k = 0; k < p.formats.size(); ++k)
                json += (k ? QLatin1String(",{") : QLatin1String("{")) +
                        member("type", jsonString(p.formats[k].first)) + QLatin1Char(',') +
                        member("src", jsonString(fileAddress(p.formats[k].second))) + QLatin1Char('}');
            json += QLatin1Char(']');
        }
        if (!p.thumbnail.isEmpty())
            json += QLatin1Char(',') + member("thumb", jsonString(fileAddress(p.thumbnail)));
        json += QLatin1Char(',') + member("alt", jsonString(p.alt));
        if (!p.caption.isEmpty())
            json += QLatin1Char(',') + member("caption", jsonString(p.caption));
        if (!p.description.trimmed().isEmpty())
            json += QLatin1Char(',') + member("description", jsonString(p.description));
        if (!p.original.isEmpty())
            json += QLatin1Char(',') + member("original", jsonString(p.original));
        json += QLatin1Char('}');
    }
    json += QLatin1String("]}");
    return QLatin1String("<script type=\"application/json\" id=\"vtm-bilder\">") + json +
           QLatin1String("</script>\r\n<script src=\"") + fileAddress(l.folderPrefix + kViewerScriptName) +
           QLatin1String("\" defer></script>");
}

QString entryPageName(const OutputLayout &l, const QStringList &names)
{
    const QString entry = QStringLiteral("index.html");
    if (l.indexPageName(1) == entry)
        return {};
    for (const QString &name : names) {
        if (!l.ownFolder && (OutputLayout::pageName(name) == entry || l.originalName(name) == entry))
            return {};
    }
    return entry;
}

} // namespace vtm
