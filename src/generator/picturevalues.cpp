// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturevalues.h"

#include "clipsource.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "indextable.h"
#include "linktarget.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vtm {

namespace {

// metaLine ends every tag with this break, and socialMetaLines chops the final one.
const QLatin1String kLineBreak("\r\n");
// Longer text is cut to 199 characters plus an ellipsis, 200 in all.
constexpr qsizetype kMetaDescriptionLength = 200;

// The text is turned into UTF-8 bytes, and each byte outside the unreserved set and keep is
// percent-encoded. The result is pure ASCII, so fromLatin1 reads it back exactly.
QString percentEncoded(const QString &text, const QByteArray &keep)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(keep));
}

// Zero or negative, as for an unknown size, gives an empty string rather than "0".
QString sizeText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

// A path from the target folder as seen from a page of the given kind.
QString fromPage(const OutputLayout &layout, const QString &pathFromRoot, PageKind page)
{
    // Example with ownFolder and folderPrefix "pics/": from a picture page, "pics/a.jpg" becomes
    // "a.jpg" and "bg.gif" becomes "../bg.gif". Index pages and galleries without their own folder
    // keep the root path.
    if (page == PageKind::Index || !layout.ownFolder)
        return pathFromRoot;
    if (pathFromRoot.startsWith(layout.folderPrefix))
        return pathFromRoot.mid(layout.folderPrefix.size());
    return QLatin1String("../") + pathFromRoot;
}

bool absoluteMeta(const PageSettings &p)
{
    return p.ownWebAddress && p.linkToWeb;
}

// Addresses are absolute only when the gallery has its own web address and links to it. Otherwise
// the address is relative from the page. A missing trailing slash is added so that the base and
// the path join with exactly one "/".
QString metaAddress(const GalleryPlan &plan, const QString &pathFromRoot, PageKind page)
{
    if (!absoluteMeta(plan.page))
        return fileAddress(fromPage(plan.layout, pathFromRoot, page));
    QString base = plan.page.webAddress.trimmed();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return webAddress(base) + fileAddress(pathFromRoot);
}

// Removes tags, collapses runs of whitespace to single blanks and trims. For example,
// "<b>Sea</b>\n  view" gives "Sea view".
QString plainText(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    text.remove(tag);
    text = text.replace(blanks, QStringLiteral(" ")).trimmed();
    if (text.size() > kMetaDescriptionLength)
        text = text.left(kMetaDescriptionLength - 1).trimmed() + QChar(0x2026);
    return text;
}

QString metaLine(const char *attribute, const char *name, const QString &content)
{
    return QLatin1String("<meta ") + QLatin1String(attribute) + QLatin1String("=\"") + QLatin1String(name) +
           QLatin1String("\" content=\"") + content + QLatin1String("\">") + kLineBreak;
}

// `<picture>` and a `<source>` for each format, whose srcset `srcsetOf` gives; empty for none.
template <typename Srcset>
std::pair<QString, QString> formatSources(const QList<ExtraFormat> &formats, Srcset srcsetOf)
{
    // With no formats, both strings are empty, so the img stands without a picture element around
    // it.
    if (formats.isEmpty())
        return {};
    QString start = QStringLiteral("<picture>");
    for (const ExtraFormat format : formats)
        start += QLatin1String("<source type=\"") + extraFormatType(format) + QLatin1String("\" srcset=\"") +
                 srcsetOf(format) + QLatin1String("\">");
    return {start, QStringLiteral("</picture>")};
}

} // namespace

// A clip opens as its web video, scaled to the plan's video bound; an empty original size stays
// empty. A picture opens at the copy rule's size when originals are converted, and at its own size
// otherwise.
QSize openedSize(const GalleryPlan &plan, const QString &outputName, QSize original)
{
    if (OutputLayout::isClip(outputName))
        return original.isEmpty() ? original : webVideoSize(original, webVideoSettings(plan).bound);
    return plan.layout.convertedOriginals ? plan.copy.sizeFor(original) : original;
}

// Thumbnail formats are offered whenever thumbnails exist. Copy formats are offered only if this
// output's original is converted and the gallery is not thumbnails-only.
OfferedFormats offeredFormats(const GalleryPlan &plan, const QString &outputName, QSize original)
{
    const OutputLayout &layout = plan.layout;
    OfferedFormats offered;
    if (layout.thumbnails)
        offered.thumbnail = layout.extraFormats;
    if (layout.originalConverted(outputName) && !layout.thumbnailsOnly)
        offered.copy = layout.extraFormats;
    // A clip's copy is its web video, in one size.
    if (!OutputLayout::isClip(outputName))
        offered.screenFactors = screenFactorsFor(plan, original);
    return offered;
}

// Copies are returned in the order of factors. pictureValues takes the last one as the largest, so
// factors must come in rising order.
QList<ScreenCopy> screenCopies(const GalleryPlan &plan, const QString &outputName, QSize original,
                               const QList<int> &factors)
{
    QList<ScreenCopy> copies;
    for (const int factor : factors)
        copies.append({OutputLayout::screenCopyName(outputName, factor),
                       screenCopyRule(plan.copy, factor).sizeFor(original)});
    return copies;
}

QString pageLanguage(int optLanguage)
{
    static const char *const codes[] = {"de", "en", "es", "fr"};
    // Indices 0 to 3 give de, en, es, fr. Any other value gives "de", like linkTexts' default.
    return QLatin1String(codes[optLanguage >= 0 && optLanguage < 4 ? optLanguage : 0]);
}

QString webLinkElement(const PageSettings &p)
{
    // Without the gallery's own web address there is no link element.
    if (!p.ownWebAddress)
        return {};
    const QString address = p.webAddress.trimmed();
    return QLatin1String("<a href=\"") + webAddress(address) + QLatin1String("\">") + attributeText(address) +
           QLatin1String("</a>");
}

QString fileAddress(const QString &relativePath)
{
    // For example, "my pics/a b.jpg" becomes "my%20pics/a%20b.jpg": '/' keeps folders apart and
    // '@' stays as it is.
    return percentEncoded(relativePath, "/@");
}

QString webAddress(const QString &address)
{
    // Everything an address may hold as it is; '%' stays so that encoded addresses stay as typed.
    return attributeText(percentEncoded(address, ":/?#[]@!$&'()*+,;=%"));
}

PictureValues pictureValues(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            int index, int slot, QSize original, PageKind page)
{
    // This overload works out the offered formats itself and leaves clipSeconds at its default.
    return pictureValues(plan, picture, outputName, index, slot, original, page,
                         offeredFormats(plan, outputName, original));
}

QString durationText(double seconds)
{
    // Rounds to the nearest second, and negative values become 0. For example, 75.4 gives "1:15"
    // and 3725 gives "1:02:05".
    const qint64 whole = std::max<qint64>(0, std::llround(seconds));
    const qint64 hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// Gathers every per-picture value a design template fills in, for an index or a picture page. Each
// address is seen from that page, through folderPrefix and fromPage.
PictureValues pictureValues(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            int index, int slot, QSize original, PageKind page, const OfferedFormats &offered,
                            double clipSeconds)
{
    const OutputLayout &l = plan.layout;
    const PageSettings &p = plan.page;
    const auto address = [&](const QString &name) {
        return fileAddress(fromPage(l, l.folderPrefix + name, page));
    };
    PictureValues v;
    // The size is known only when both sides are positive. Otherwise the sizes stay empty, no
    // larger copies are listed and the video has no width or height.
    const bool known = original.width() > 0 && original.height() > 0;
    const QSize thumb = known ? plan.thumbnail.sizeFor(original) : QSize();
    const bool clip = OutputLayout::isClip(outputName);
    const QSize shown = known ? openedSize(plan, outputName, original) : QSize();
    v.pictureAddress = address(l.originalName(outputName));
    v.pictureWidth = sizeText(shown.width());
    v.pictureHeight = sizeText(shown.height());
    v.thumbWidth = sizeText(thumb.width());
    v.thumbHeight = sizeText(thumb.height());
    // Without thumbnails the opened file itself serves as the thumbnail.
    if (l.thumbnails) {
        v.thumbAddress = address(l.thumbnailName(outputName));
        v.thumbSrcset = v.thumbAddress;
        if (l.thumbnails2x)
            v.thumbSrcset +=
                QLatin1String(" 1x, ") + address(l.thumbnail2xName(outputName)) + QLatin1String(" 2x");
    } else {
        v.thumbAddress = v.pictureAddress;
        v.thumbSrcset = v.pictureAddress;
    }
    // Browsers that show a format take it before the JPEG, which stays for every other reader.
    const auto extraAddress = [&](const QString &jpegName, ExtraFormat format) {
        return address(OutputLayout::extraName(jpegName, format));
    };
    // With larger copies, the browser picks the width by the room the picture takes: at most the
    // viewport's width less the page's margins, the height left beside title and navigation, and
    // the largest copy's own width.
    const QList<ScreenCopy> larger =
        known ? screenCopies(plan, outputName, original, offered.screenFactors) : QList<ScreenCopy>();
    QString sizes;
    if (!larger.isEmpty()) {
        // Example: shown is 1200×800 and the largest copy is 3000 wide. That gives min(calc(100vw
        // - 2rem), calc((100vh - 10rem) * 1200 / 800), 3000px). The middle term turns the height
        // left into a width through the picture's aspect ratio.
        sizes = QStringLiteral("min(calc(100vw - 2rem), calc((100vh - 10rem) * %1 / %2), %3px)")
                    .arg(shown.width())
                    .arg(shown.height())
                    .arg(larger.last().size.width());
        v.pictureMaxWidth = sizeText(larger.last().size.width());
        v.pictureMaxHeight = sizeText(larger.last().size.height());
    } else {
        // Without larger copies, the largest size is the shown one.
        v.pictureMaxWidth = v.pictureWidth;
        v.pictureMaxHeight = v.pictureHeight;
    }
    // The copies by their widths, then the sizes, whose closing quote the caller writes.
    const auto widths = [&](const std::function<QString(const QString &jpegName)> &addressOf) {
        // The shown copy comes first with its own width, then each larger copy, for example "a.jpg
        // 1200w, …, b.jpg 3000w".
        QString srcset = addressOf(l.originalName(outputName)) + QLatin1Char(' ') +
                         QString::number(shown.width()) + QLatin1Char('w');
        for (const ScreenCopy &copy : larger)
            srcset += QLatin1String(", ") + addressOf(copy.name) + QLatin1Char(' ') +
                      QString::number(copy.size.width()) + QLatin1Char('w');
        return srcset + QLatin1String("\" sizes=\"") + sizes;
    };
    // The JPEG gets a srcset only when there are larger copies. Otherwise its plain src is enough.
    if (!larger.isEmpty())
        v.pictureSrcset = QLatin1String(" srcset=\"") + widths(address) + QLatin1Char('"');
    const auto copySrcset = [&](ExtraFormat format) {
        // Each format's source lists the same widths as the JPEG when larger copies exist, and
        // otherwise names one file.
        if (!larger.isEmpty())
            return widths([&](const QString &jpegName) { return extraAddress(jpegName, format); });
        return extraAddress(l.originalName(outputName), format);
    };
    std::tie(v.pictureFormatsStart, v.pictureFormatsEnd) = formatSources(offered.copy, copySrcset);
    if (l.thumbnails) {
        std::tie(v.thumbFormatsStart, v.thumbFormatsEnd) =
            formatSources(offered.thumbnail, [&](ExtraFormat format) {
                QString srcset = extraAddress(l.thumbnailName(outputName), format);
                if (l.thumbnails2x)
                    srcset += QLatin1String(" 1x, ") + extraAddress(l.thumbnail2xName(outputName), format) +
                              QLatin1String(" 2x");
                return srcset;
            });
    } else {
        // The index shows the copy small: the larger ones are for the picture alone.
        std::tie(v.thumbFormatsStart, v.thumbFormatsEnd) =
            formatSources(offered.copy, [&](ExtraFormat format) {
                return extraAddress(l.originalName(outputName), format);
            });
    }
    // The player's poster is chosen in the same order as in buildPicturePage. Its source is the
    // opened file, the web video.
    if (clip) {
        v.clip = true;
        v.duration = durationText(clipSeconds);
        // The player stands where the picture would; its poster is the largest thumbnail.
        const QString poster = !l.thumbnails    ? QString()
                               : l.thumbnails2x ? address(l.thumbnail2xName(outputName))
                                                : address(l.thumbnailName(outputName));
        v.video = QLatin1String("<video controls playsinline preload=\"metadata\"") +
                  (poster.isEmpty() ? QString() : QLatin1String(" poster=\"") + poster + QLatin1Char('"')) +
                  (known ? QLatin1String(" width=\"") + v.pictureWidth + QLatin1String("\" height=\"") +
                               v.pictureHeight + QLatin1Char('"')
                         : QString()) +
                  QLatin1String("><source src=\"") + v.pictureAddress +
                  QLatin1String("\" type=\"video/mp4\"></video>");
    }
    // Pictures in the first row are loaded at once and the rest lazily. For example, with perRow
    // 4, slot 3 is eager and slot 4 is lazy.
    v.thumbLoading = slot < l.perRow ? QStringLiteral("eager") : QStringLiteral("lazy");
    // A blank title falls back to the file name.
    v.alt = attributeText(picture.FileTitle.trimmed().isEmpty() ? picture.FileName : picture.FileTitle);
    if (p.fileNameCaptions) {
        v.caption = pictureCaption(p, picture);
        v.name = fileNamePart(picture.FileName, true).toHtmlEscaped();
    }

    // On an index page the link goes to the picture page if there are picture pages, and to the
    // opened file otherwise. Thumbnails-only galleries get no link. fillLinkTarget gets the size
    // of the file the link opens.
    if (page == PageKind::Index && !l.thumbnailsOnly) {
        const QString target =
            l.picturePages ? OutputLayout::pageName(outputName) : l.originalName(outputName);
        const QString fragment =
            fillLinkTarget(p.linkFragment, index, l.convertedOriginals || clip ? shown : original);
        v.linkStart = QLatin1String("<a href=\"") + address(target) + QLatin1Char('"') +
                      (fragment.isEmpty() ? QString() : QLatin1Char(' ') + fragment) + QLatin1Char('>');
        v.linkEnd = QStringLiteral("</a>");
    } else if (page == PageKind::Picture && p.linkToWeb && !p.webAddress.trimmed().isEmpty()) {
        v.linkStart = QLatin1String("<a href=\"") + webAddress(p.webAddress.trimmed()) +
                      QLatin1String("\" target=\"_blank\">");
        v.linkEnd = QStringLiteral("</a>");
    }
    return v;
}

// Writes the og: and twitter: meta tags. og:url is written only with absolute addresses.
// Description and image tags are written only when they have content.
QString socialMetaLines(const GalleryPlan &plan, const SocialMeta &meta, PageKind page)
{
    const QString title = attributeText(plainText(meta.title));
    const QString description = attributeText(plainText(meta.description));
    const QString image = meta.image.isEmpty() ? QString() : metaAddress(plan, meta.image, page);
    QString lines =
        metaLine("property", "og:type", QStringLiteral("website")) + metaLine("property", "og:title", title);
    if (!description.isEmpty())
        lines += metaLine("property", "og:description", description);
    if (!image.isEmpty())
        lines += metaLine("property", "og:image", image);
    if (absoluteMeta(plan.page))
        lines += metaLine("property", "og:url", metaAddress(plan, meta.page, page));
    lines += metaLine("name", "twitter:card",
                      meta.largeImage ? QStringLiteral("summary_large_image") : QStringLiteral("summary"));
    lines += metaLine("name", "twitter:title", title);
    if (!description.isEmpty())
        lines += metaLine("name", "twitter:description", description);
    if (!image.isEmpty())
        lines += metaLine("name", "twitter:image", image);
    // The last line break is removed, so the caller decides what follows the final tag.
    lines.chop(kLineBreak.size());
    return lines;
}

} // namespace vtm
