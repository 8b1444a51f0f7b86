// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewerdata.h"

#include "filehelpers.h"
#include "picturevalues.h"

#include <QFile>

namespace vtm {

namespace {

// viewerLabels fills these fields by position from brace lists, so the order of the fields and the
// order of each list must match.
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
    // Only 1, 2 and 3 pick their own list; any other value, 0 included, falls to the default
    // labels.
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
    // Characters in the kept set stay as typed, so the address's separators and any existing %XX
    // escapes survive; everything else in the UTF-8 form becomes %XX, for example "a b/ü" gives
    // "a%20b/%C3%BC". The result is plain ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(address.toUtf8().toPercentEncoding(":/?#[]@!$&'()*+,;=%"));
}

QString member(const char *name, const QString &value)
{
    // `value` must already be JSON text, such as the output of jsonString or a number; the name is
    // written without escaping. For example, member("w", "640") gives "w":640.
    return QLatin1Char('"') + QLatin1String(name) + QLatin1String("\":") + value;
}

// The slideshow's pace: the project's seconds when it has a slideshow, else five.
int slideshowSeconds(const PageSettings &p)
{
    bool ok = false;
    const int seconds = p.slideshowSeconds.trimmed().toInt(&ok);
    // Seconds are used only with the slideshow on and a positive number, capped at an hour: " 12 "
    // gives 12, "7200" gives 3600, and "0", "abc" or a project with the slideshow off give 5.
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
    // All four conditions must hold, so a gallery with no pictures never gets the viewer, even if
    // its design asks for it.
    return designText.contains(tags::viewer) && !plan.page.newWindow && !layout.thumbnailsOnly &&
           layout.pictureCount > 0;
}

ViewerPicture viewerPicture(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            QSize original, const QString &description, const OfferedFormats &offered)
{
    const OutputLayout &l = plan.layout;
    const PageSettings &p = plan.page;
    ViewerPicture v;
    v.name = outputName;
    v.file = l.folderPrefix + l.originalName(outputName);
    if (l.thumbnails)
        v.thumbnail = l.folderPrefix + (l.thumbnails2x && OutputLayout::isClip(outputName)
                                            ? l.thumbnail2xName(outputName)
                                            : l.thumbnailName(outputName));
    v.video = OutputLayout::isClip(outputName);
    for (const ExtraFormat format : offered.copy)
        v.formats.append({extraFormatType(format), OutputLayout::extraName(v.file, format)});
    v.size = openedSize(plan, outputName, original);
    // Larger copies are computed only for a known size; otherwise largerWidths stays empty and the
    // viewer is offered none.
    if (!original.isEmpty()) {
        for (const ScreenCopy &copy : screenCopies(plan, outputName, original, offered.screenFactors))
            v.largerWidths << copy.size.width();
    }
    // A title that is blank or only whitespace falls back to the file name.
    v.alt = picture.FileTitle.trimmed().isEmpty() ? picture.FileName : picture.FileTitle;
    if (p.fileNameCaptions)
        v.caption = fileNamePart(picture.FileName, true);
    v.description = description;
    return v;
}

QString jsonString(const QString &text)
{
    QString out;
    // The reserve covers the text and its two quotes; escapes can still make the string grow.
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

QString viewerElements(const GalleryPlan &plan)
{
    const OutputLayout &l = plan.layout;
    // The data file's address goes into the data-bilder attribute of the script element, and defer
    // loads the script after the page is parsed.
    return QLatin1String("<script src=\"") + fileAddress(l.folderPrefix + kViewerScriptName) +
           QLatin1String("\" data-bilder=\"") + fileAddress(l.folderPrefix + kViewerDataName) +
           QLatin1String("\" defer></script>");
}

QString viewerData(const GalleryPlan &plan, const QList<ViewerPicture> &pictures)
{
    const OutputLayout &l = plan.layout;
    const PageSettings &page = plan.page;
    const ViewerLabels words = viewerLabels(page.language);
    const auto word = [](const char *w) { return jsonString(QString::fromUtf8(w)); };
    const auto list = [](const QStringList &items) {
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    // What the formats are called in their file names ("avif") and types ("image/avif").
    const auto formatWords = [&](const QList<ExtraFormat> &formats) {
        QStringList words;
        for (const ExtraFormat format : formats)
            words << jsonString(extraFormatSuffix(format).mid(1));
        return list(words);
    };
    QString json = QLatin1String("{\"labels\":{") + member("dialog", word(words.dialog)) + QLatin1Char(',') +
                   member("close", word(words.close)) + QLatin1Char(',') +
                   member("previous", word(words.previous)) + QLatin1Char(',') +
                   member("next", word(words.next)) + QLatin1Char(',') + member("play", word(words.play)) +
                   QLatin1Char(',') + member("pause", word(words.pause)) + QLatin1Char(',') +
                   member("original", word(words.original)) + QLatin1String("},") +
                   member("seconds", QString::number(slideshowSeconds(page)));
    // The rules every picture follows unless it says otherwise.
    json += QLatin1Char(',') + member("dir", jsonString(fileAddress(l.folderPrefix)));
    if (l.picturePages)
        json += QLatin1String(",\"pages\":1");
    if (l.convertedOriginals)
        json += QLatin1String(",\"conv\":1");
    if (l.thumbnails)
        json += QLatin1Char(',') + member("tn", jsonString(fileAddress(l.prefix)));
    // Extra formats apply only to converted originals, so without conversion the shared list is
    // empty.
    const QList<ExtraFormat> formats = l.convertedOriginals ? l.extraFormats : QList<ExtraFormat>();
    if (!formats.isEmpty())
        json += QLatin1Char(',') + member("formats", formatWords(formats));
    if (l.screenCopies) {
        // What a larger copy's name puts before the ".jpg" of the copy, by factor.
        QStringList larger;
        for (const int factor : OutputLayout::kScreenFactors)
            larger << jsonString(OutputLayout::screenCopyName(QString(), factor).chopped(4));
        json += QLatin1Char(',') + member("larger", list(larger));
    }
    if (page.fileNameCaptions)
        json += QLatin1String(",\"captions\":1");
    // A new project's example address is nobody's original; without it an original copied as it is
    // is one, since the viewer may show it smaller than it is.
    if (page.linkToWeb && page.ownWebAddress)
        json += QLatin1Char(',') + member("original", jsonString(plainWebAddress(page.webAddress.trimmed())));
    else if (!l.convertedOriginals)
        json += QLatin1String(",\"original\":1");

    json += QLatin1String(",\"pictures\":[");
    for (qsizetype n = 0; n < pictures.size(); ++n) {
        const ViewerPicture &p = pictures[n];
        // The stem is the name up to its last dot, or the whole name when there is no dot; the
        // thumbnail and caption rules compare against it.
        const qsizetype dot = p.name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot < 0 ? p.name : p.name.left(dot);
        json += (n > 0 ? QLatin1String(",\n{") : QLatin1String("\n{")) +
                member("n", jsonString(fileAddress(p.name)));
        if (p.video)
            json += QLatin1String(",\"v\":1");
        if (!p.size.isEmpty())
            json += QLatin1Char(',') + member("w", QString::number(p.size.width())) + QLatin1Char(',') +
                    member("h", QString::number(p.size.height()));
        if (!p.largerWidths.isEmpty()) {
            QStringList widths;
            for (const int width : p.largerWidths)
                widths << QString::number(width);
            json += QLatin1Char(',') + member("x", list(widths));
        }
        // "s" is written only when the file breaks the naming rule. For example, a converted
        // "a.png" is expected at folderPrefix + "a.png.jpg".
        if (p.file !=
            l.folderPrefix + p.name + (l.convertedOriginals ? QLatin1String(".jpg") : QLatin1String()))
            json += QLatin1Char(',') + member("s", jsonString(fileAddress(p.file)));
        // The offered formats are rebuilt by matching each type back to Avif or Webp; a type that
        // matches neither is dropped.
        QList<ExtraFormat> offered;
        for (const auto &[type, path] : p.formats) {
            for (const ExtraFormat format : {ExtraFormat::Avif, ExtraFormat::Webp}) {
                if (extraFormatType(format) == type)
                    offered << format;
            }
        }
        // "f" is written whenever this picture's formats differ from the shared list, including an
        // empty list for a picture that offers none.
        if (offered != formats)
            json += QLatin1Char(',') + member("f", formatWords(offered));
        if (!p.thumbnail.isEmpty() && p.thumbnail != l.folderPrefix + l.prefix + stem + QLatin1String(".jpg"))
            json += QLatin1Char(',') + member("m", jsonString(fileAddress(p.thumbnail)));
        // "t" and "c" are written only when they differ from what the viewer can derive from the
        // name and the stem.
        if (p.alt != p.name)
            json += QLatin1Char(',') + member("t", jsonString(p.alt));
        if (page.fileNameCaptions && p.caption != stem)
            json += QLatin1Char(',') + member("c", jsonString(p.caption));
        if (!p.description.trimmed().isEmpty())
            json += QLatin1Char(',') + member("d", jsonString(p.description));
        json += QLatin1Char('}');
    }
    // The closing brackets end both the pictures array and the object, so the whole file is a
    // single assignment statement.
    return QLatin1String("window.vtmBilder=") + json + QLatin1String("]};\n");
}

QString entryPageName(const OutputLayout &l, const QStringList &names)
{
    const QString entry = QStringLiteral("index.html");
    // A first index page already named index.html makes a separate entry page unnecessary.
    if (l.indexPageName(1) == entry)
        return {};
    for (const QString &name : names) {
        // In a folder of its own, a picture's files cannot collide with the entry page. Otherwise
        // a picture page or original named index.html means no entry page is made.
        if (!l.ownFolder && (OutputLayout::pageName(name) == entry || l.originalName(name) == entry))
            return {};
    }
    return entry;
}

} // namespace vtm
