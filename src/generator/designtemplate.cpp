// SPDX-License-Identifier: GPL-3.0-or-later
#include "designtemplate.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace vtm {

namespace {

using Replacements = std::vector<std::pair<QString, QString>>;

// Replaces every occurrence, refusing before the page outgrows the cap: values that hold tags
// are filled again by later steps, so a few nested tags can multiply a page without end.
void replaceCapped(QString &text, const QString &tag, const QString &value)
{
    // The occurrences are counted first so the growth can be checked before anything is replaced.
    const qsizetype count = text.count(tag, Qt::CaseSensitive);
    if (count == 0)
        return;
    // Only a value longer than its tag can grow the page. The division avoids overflowing count ×
    // growth: with text at 30 MiB characters and growth 1000, (32 Mi − 30 Mi) / 1000 = 2097, so
    // 3000 occurrences throw. A text already over the cap gives a negative quotient and throws.
    const qsizetype growth = value.size() - tag.size();
    if (growth > 0 && (kMaxPageCharacters - text.size()) / growth < count)
        throw PageTooLarge();
    text.replace(tag, value, Qt::CaseSensitive);
}

// Each step replaces every occurrence in what the steps before it left, so a value holding a
// later tag gets that tag filled too.
QString replaceInOrder(QString text, const Replacements &steps)
{
    // Order matters: a value that holds a tag handled later gets that tag filled as well, but a
    // tag handled earlier stays as it is.
    for (const auto &[tag, value] : steps)
        replaceCapped(text, tag, value);
    return text;
}

// This is a prefix, not a whole tag, so usesPictureTags catches every thumbnail tag such as TNSRC,
// TNWIDTH or TNLOADING.
const QString kThumbTagStart = QStringLiteral("<VIGNETTARIUM_TN");

Replacements pictureSteps(const PictureValues &v)
{
    // Each tag ends in ">", so TNSRC does not match inside TNSRCSET. Reordering these steps
    // changes pages whose values hold other tags.
    return {
        {QStringLiteral("<VIGNETTARIUM_LINKSTART>"), v.linkStart},
        {QStringLiteral("<VIGNETTARIUM_LINKEND>"), v.linkEnd},
        {QStringLiteral("<VIGNETTARIUM_TNSRC>"), v.thumbAddress},
        {QStringLiteral("<VIGNETTARIUM_TNSRCSET>"), v.thumbSrcset},
        {QStringLiteral("<VIGNETTARIUM_TNWIDTH>"), v.thumbWidth},
        {QStringLiteral("<VIGNETTARIUM_TNHEIGHT>"), v.thumbHeight},
        {QStringLiteral("<VIGNETTARIUM_TNLOADING>"), v.thumbLoading},
        {QStringLiteral("<VIGNETTARIUM_PICSRC>"), v.pictureAddress},
        {QStringLiteral("<VIGNETTARIUM_PICWIDTH>"), v.pictureWidth},
        {QStringLiteral("<VIGNETTARIUM_PICHEIGHT>"), v.pictureHeight},
        {QStringLiteral("<VIGNETTARIUM_PICALT>"), v.alt},
        {QStringLiteral("<VIGNETTARIUM_PICCAPTION>"), v.caption},
        {QStringLiteral("<VIGNETTARIUM_PICNAME>"), v.name},
        {QStringLiteral("<VIGNETTARIUM_TNFORMATS>"), v.thumbFormatsStart},
        {QStringLiteral("</VIGNETTARIUM_TNFORMATS>"), v.thumbFormatsEnd},
        {QStringLiteral("<VIGNETTARIUM_PICFORMATS>"), v.pictureFormatsStart},
        {QStringLiteral("</VIGNETTARIUM_PICFORMATS>"), v.pictureFormatsEnd},
        {QStringLiteral("<VIGNETTARIUM_PICVIDEO>"), v.video},
        {QStringLiteral("<VIGNETTARIUM_PICDURATION>"), v.duration},
        {QStringLiteral("<VIGNETTARIUM_PICSRCSET>"), v.pictureSrcset},
        {QStringLiteral("<VIGNETTARIUM_PICMAXWIDTH>"), v.pictureMaxWidth},
        {QStringLiteral("<VIGNETTARIUM_PICMAXHEIGHT>"), v.pictureMaxHeight},
    };
}

// A clip keeps its clip blocks and loses its still blocks, a picture the other way round; then
// the values. Templates without these tags keep their bytes.
QString fillPicture(QString text, const PictureValues &v)
{
    // Clip blocks are handled before still blocks, so for a picture a still block nested inside a
    // clip block goes with it. Templates without these tags skip the pass.
    if (text.contains(tags::clipOpen) || text.contains(tags::clipClose))
        text = v.clip ? keepBlocks(text, tags::clipOpen, tags::clipClose)
                      : removeBlocks(text, tags::clipOpen, tags::clipClose);
    if (text.contains(tags::stillOpen) || text.contains(tags::stillClose))
        text = v.clip ? removeBlocks(text, tags::stillOpen, tags::stillClose)
                      : keepBlocks(text, tags::stillOpen, tags::stillClose);
    return replaceInOrder(std::move(text), pictureSteps(v));
}

// Tags that older templates cannot hold: filled after every older tag, so their pages keep
// their bytes.
QString fillNewPageTags(QString text, const NewerPageValues &values, const PictureValues &picture)
{
    // These run on the text after the page's older tags and before fillPicture, so a newer value
    // holding picture tags gets them filled.
    Replacements steps{
        {QStringLiteral("<VIGNETTARIUM_LANG>"), values.language},
        {QStringLiteral("<VIGNETTARIUM_WEBLINK>"), values.webLinkElement},
        {QStringLiteral("<VIGNETTARIUM_SOCIALMETA>"), values.socialMeta},
        {QStringLiteral("<VIGNETTARIUM_BGSTYLE>"), values.backgroundStyle},
        {QStringLiteral("<VIGNETTARIUM_PREVLINK>"), values.previousLink},
        {QStringLiteral("<VIGNETTARIUM_NEXTLINK>"), values.nextLink},
        {QStringLiteral("<VIGNETTARIUM_INDEXLINK>"), values.indexLink},
        {QStringLiteral("<VIGNETTARIUM_VIEWER>"), values.viewer},
    };
    return fillPicture(replaceInOrder(std::move(text), steps), picture);
}

// Walks `text` from block to block. The text outside the blocks goes to `keep`; a closing tag
// without its opening one is dropped; each block's content, to the end of the text where it is not
// closed, goes to `block`. Searches only ever move forward, so that thousands of stray tags cost one
// pass.
template <typename Keep, typename Block>
void scanBlocks(const QString &text, const QString &open, const QString &close, Keep keep, Block block)
{
    // nextOpen and nextClose cache the next tag positions, so each search only starts from a later
    // position.
    qsizetype pos = 0;
    qsizetype nextOpen = text.indexOf(open, pos);
    qsizetype nextClose = text.indexOf(close, pos);
    while (pos < text.size()) {
        // A closing tag that comes before the next opening tag is stray: the text before it is
        // kept and the tag itself is skipped. For example, "a</T>b<T>c</T>d" keeps "a", drops
        // "</T>", keeps "b", passes "c" to block and keeps "d".
        if (nextClose >= 0 && (nextOpen < 0 || nextClose < nextOpen)) {
            keep(QStringView(text).mid(pos, nextClose - pos));
            pos = nextClose + close.size();
            nextClose = text.indexOf(close, pos);
            // This only happens when the found opening tag overlaps the skipped closing tag;
            // searching again keeps every position at or past pos.
            if (nextOpen >= 0 && nextOpen < pos)
                nextOpen = text.indexOf(open, pos);
            continue;
        }
        // With no opening tag left (and no stray closing tag before it), the rest of the text is
        // kept.
        if (nextOpen < 0) {
            keep(QStringView(text).mid(pos));
            return;
        }
        keep(QStringView(text).mid(pos, nextOpen - pos));
        const qsizetype start = nextOpen + open.size();
        // A cached close that lies before the content start is missing (-1) or overlaps the
        // opening tag, so it is searched again from start.
        if (nextClose < start)
            nextClose = text.indexOf(close, start);
        // A length of -1 makes mid run to the end of the text, so an unclosed block takes
        // everything after its opening tag.
        block(QStringView(text).mid(start, nextClose < 0 ? -1 : nextClose - start));
        if (nextClose < 0)
            return;
        pos = nextClose + close.size();
        nextOpen = text.indexOf(open, pos);
        nextClose = text.indexOf(close, pos);
    }
}

// Each thumbnail block becomes one copy of its content per picture of the page.
QString expandThumbBlocks(const QString &text, const QList<PictureValues> &pictures)
{
    if (!text.contains(tags::thumbOpen) && !text.contains(tags::thumbClose))
        return text;
    QString out;
    // The cap is checked before every piece, so many pictures throw PageTooLarge before a huge
    // string is built. The subtraction form cannot overflow.
    const auto append = [&out](QStringView piece) {
        if (piece.size() > kMaxPageCharacters - out.size())
            throw PageTooLarge();
        out += piece;
    };
    scanBlocks(text, tags::thumbOpen, tags::thumbClose, append, [&](QStringView content) {
        // The content is copied once. Each picture fills its own copy, including its clip and
        // still choice; an empty list makes the block vanish.
        const QString c = content.toString();
        for (const PictureValues &picture : pictures)
            append(fillPicture(c, picture));
    });
    return out;
}

} // namespace

bool isDesignTemplate(const QString &text)
{
    // Either tag alone is enough.
    return text.contains(tags::source) || text.contains(tags::thumbOpen);
}

bool usesPictureTags(const QString &text)
{
    return text.contains(tags::thumbOpen) || text.contains(kThumbTagStart) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICSRC>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICWIDTH>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICHEIGHT>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICSRCSET>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICMAXWIDTH>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_PICMAXHEIGHT>")) ||
           text.contains(QStringLiteral("<VIGNETTARIUM_SOCIALMETA>"));
}

DecodedText readDesignTemplate(const QString &path, bool *tooLarge)
{
    // This is reset first, so every other failure leaves it false.
    if (tooLarge)
        *tooLarge = false;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // In pieces up to the cap: a device or a file in /proc tells no size and may never end.
    QByteArray bytes;
    // The 64 KiB chunk lives on the stack; the loop ends at end of file (read returns 0).
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        // A read error gives empty text and leaves tooLarge false.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        // The check runs before appending, so bytes never exceed the cap: exactly 16 MiB (256 full
        // chunks) is accepted, and one more byte is refused.
        if (bytes.size() + n > kMaxDesignFileBytes) {
            if (tooLarge)
                *tooLarge = true;
            return {};
        }
        bytes.append(chunk, qsizetype(n));
    }
    return decodeTemplate(bytes);
}

QString designTooLargeMessage(const QString &path)
{
    // The cap is shown in whole MB: 16 × 1024 × 1024 / (1024 × 1024) gives 16.
    return QStringLiteral("Die Designvorlage \"%1\" ist grösser als %2 MB und kann daher nicht "
                          "verwendet werden.")
        .arg(path)
        .arg(kMaxDesignFileBytes / (1024 * 1024));
}

QString invalidTemplateQuestion()
{
    return QStringLiteral("Bei der als Designvorlage gewählten Datei scheint es sich um keine gültige "
                          "Vignettarium-Designvorlage zu handeln. Wenn Sie eigene Vorlagen erstellen "
                          "möchten, so lesen Sie bitte zunächst den entsprechenden Abschnitt in der "
                          "Vignettarium-Hilfedatei.\r\n\r\nSoll die Vignettarium-Hilfedatei nun "
                          "geöffnet werden?");
}

QString removeBlocks(const QString &text, const QString &open, const QString &close)
{
    QString out;
    // The output is never longer than the input, so one reservation is enough.
    out.reserve(text.size());
    scanBlocks(
        text, open, close, [&out](QStringView piece) { out += piece; }, [](QStringView) {});
    return out;
}

QString keepBlocks(const QString &text, const QString &open, const QString &close)
{
    // Every occurrence of either tag is removed wherever it stands, paired or not.
    QString out = text;
    out.remove(open, Qt::CaseSensitive);
    out.remove(close, Qt::CaseSensitive);
    return out;
}

QString fontWrap(const QString &font, const QString &value)
{
    if (font.isEmpty())
        return value;
    return QLatin1String("<font face=\"") + font + QLatin1String("\">") + value + QLatin1String("</font>");
}

QString pageDateText()
{
    QDate date = QDate::currentDate();
    bool ok = false;
    // The variable is trimmed. If it is unset or not a number, ok stays false and today's local
    // date is used; "0" gives 1 January 1970 in UTC.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    if (ok)
        date = QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date();
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

namespace {

Replacements backgroundPair(const PageValues &values)
{
    const std::pair<QString, QString> colour{QStringLiteral("<VIGNETTARIUM_BGCOLOR>"),
                                             values.backgroundColour};
    const std::pair<QString, QString> picture{QStringLiteral("<VIGNETTARIUM_BGGFXPATH>"),
                                              values.backgroundAddress};
    // The pair is ordered so the chosen background's tag is replaced first; a value holding the
    // other tag then gets that tag filled too.
    if (values.pictureBackground)
        return {picture, colour};
    return {colour, picture};
}

} // namespace

QString fillIndexPage(const QString &templateText, const PageValues &values, const IndexPageParts &parts,
                      const NewerPageValues &newer)
{
    QString text = templateText;
    // The table goes in first, so the tags it holds are filled by every later step. Then thumbnail
    // blocks are expanded, picture-page blocks are dropped and index blocks lose only their tags.
    replaceCapped(text, tags::source, parts.table);
    text = expandThumbBlocks(text, newer.pictures);
    text = removeBlocks(text, tags::subOpen, tags::subClose);
    text = keepBlocks(text, tags::indexOpen, tags::indexClose);
    // Empty page links stay empty instead of becoming an empty font element.
    const QString pageLinks = parts.pageLinks.isEmpty() ? QString() : fontWrap(values.font, parts.pageLinks);
    Replacements steps{
        {QStringLiteral("<VIGNETTARIUM_TEXTCOLOR>"), values.textColour},
        {QStringLiteral("<VIGNETTARIUM_TITLE>"), values.title},
        {QStringLiteral("<VIGNETTARIUM_OPICLINK>"), values.webLink},
        {QStringLiteral("<VIGNETTARIUM_DATE>"), values.date},
        {QStringLiteral("<VIGNETTARIUM_PICDESC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_SITETITLE>"), fontWrap(values.font, values.title)},
        {QStringLiteral("<VIGNETTARIUM_NAVIGATION>"), pageLinks},
        {QStringLiteral("<VIGNETTARIUM_NAVPREVPIC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVNEXTPIC>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVINDEX>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_NAVPAGELINKS>"), pageLinks},
    };
    for (auto &step : backgroundPair(values))
        steps.push_back(std::move(step));
    // Index pages pass a default PictureValues: clip is false, so clip blocks are dropped, still
    // blocks are kept and every picture tag becomes empty.
    return fillNewPageTags(replaceInOrder(std::move(text), steps), newer, {});
}

QString fillPicturePage(const QString &templateText, const PageValues &values, const PicturePageParts &parts,
                        const NewerPageValues &newer)
{
    QString text = templateText;
    // On picture pages, thumbnail blocks are removed only when the template has them.
    replaceCapped(text, tags::source, parts.block);
    if (text.contains(tags::thumbOpen) || text.contains(tags::thumbClose))
        text = removeBlocks(text, tags::thumbOpen, tags::thumbClose);
    text = removeBlocks(text, tags::indexOpen, tags::indexClose);
    text = keepBlocks(text, tags::subOpen, tags::subClose);
    // The refresh line follows every exact, case-sensitive "<head>", so a head tag written with
    // attributes or in capitals gets none.
    if (!parts.refreshLine.isEmpty())
        replaceCapped(text, QStringLiteral("<head>"), QLatin1String("<head>") + parts.refreshLine);
    Replacements steps{
        {QStringLiteral("<VIGNETTARIUM_TEXTCOLOR>"), values.textColour},
        {QStringLiteral("<VIGNETTARIUM_TITLE>"), values.title},
        {QStringLiteral("<VIGNETTARIUM_OPICLINK>"), values.webLink},
        {QStringLiteral("<VIGNETTARIUM_DATE>"), values.date},
        {QStringLiteral("<VIGNETTARIUM_SITETITLE>"), fontWrap(values.font, values.title)},
        {QStringLiteral("<VIGNETTARIUM_NAVIGATION>"),
         fontWrap(values.font, parts.previous + parts.next + parts.index)},
        {QStringLiteral("<VIGNETTARIUM_NAVPREVPIC>"), fontWrap(values.font, parts.previous)},
        {QStringLiteral("<VIGNETTARIUM_NAVNEXTPIC>"), fontWrap(values.font, parts.next)},
        {QStringLiteral("<VIGNETTARIUM_NAVINDEX>"), fontWrap(values.font, parts.index)},
        {QStringLiteral("<VIGNETTARIUM_NAVPAGELINKS>"), QString()},
        {QStringLiteral("<VIGNETTARIUM_PICDESC>"), parts.description},
    };
    for (auto &step : backgroundPair(values))
        steps.push_back(std::move(step));
    return fillNewPageTags(replaceInOrder(std::move(text), steps), newer, newer.picture);
}

} // namespace vtm
