// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pagecodec.h"

#include <QList>
#include <QString>

#include <exception>

namespace vtm {

namespace tags {
inline const QString source = QStringLiteral("<VIGNETTARIUM_SOURCE>");
inline const QString indexOpen = QStringLiteral("<VIGNETTARIUM_INDEX>");
inline const QString indexClose = QStringLiteral("</VIGNETTARIUM_INDEX>");
inline const QString subOpen = QStringLiteral("<VIGNETTARIUM_SUB>");
inline const QString subClose = QStringLiteral("</VIGNETTARIUM_SUB>");
inline const QString thumbOpen = QStringLiteral("<VIGNETTARIUM_THUMB>");
inline const QString thumbClose = QStringLiteral("</VIGNETTARIUM_THUMB>");
inline const QString clipOpen = QStringLiteral("<VIGNETTARIUM_CLIP>");
inline const QString clipClose = QStringLiteral("</VIGNETTARIUM_CLIP>");
inline const QString stillOpen = QStringLiteral("<VIGNETTARIUM_STILL>");
inline const QString stillClose = QStringLiteral("</VIGNETTARIUM_STILL>");
} // namespace tags

// A design template holds the source tag, or a thumbnail block that stands in for the table.
bool isDesignTemplate(const QString &text);

// True when the template writes picture sizes, so the run must learn every picture's size.
bool usesPictureTags(const QString &text);

// Far above any real design or page, and far below what would exhaust the memory.
inline constexpr qsizetype kMaxDesignFileBytes = 16 * 1024 * 1024;
inline constexpr qsizetype kMaxPageCharacters = 32 * 1024 * 1024;

// Thrown by the fill functions when a page would grow beyond kMaxPageCharacters.
class PageTooLarge : public std::exception {
public:
    const char *what() const noexcept override { return "page too large"; }
};

// The whole file as text; a file that cannot be read counts as empty, and so does one larger
// than kMaxDesignFileBytes, which sets `tooLarge`.
DecodedText readDesignTemplate(const QString &path, bool *tooLarge = nullptr);
QString designTooLargeMessage(const QString &path);

// The question asked when a template lacks the source tag.
QString invalidTemplateQuestion();

// Drops every block open..close with its content. A closing tag without an opening tag before
// it is dropped alone; an opening tag without a closing tag after it opens a block that runs to
// the end of the text. One pass, so it always ends.
QString removeBlocks(const QString &text, const QString &open, const QString &close);
// Drops the block tags and keeps what lies between them.
QString keepBlocks(const QString &text, const QString &open, const QString &close);

// `<font face="F">value</font>`, or the value alone when F is empty.
QString fontWrap(const QString &font, const QString &value);

// The date for a page in the system's short form; SOURCE_DATE_EPOCH (seconds, UTC) wins when
// set, so that a gallery can be built again byte for byte.
QString pageDateText();

// What the value tags take, the same on every page of a run except where noted.
struct PageValues {
    QString font;
    QString textColour;
    QString title;
    QString webLink;
    QString date;
    bool pictureBackground = false; // picture first in the background pair
    QString backgroundColour;       // empty with a background picture
    QString backgroundAddress;      // index pages: with the picture folder prefix
};

// What the picture tags take for one picture; ready for attributes, sizes empty when unknown.
struct PictureValues {
    QString linkStart; // `<a ...>` around the picture, or empty
    QString linkEnd;
    QString thumbAddress;
    QString thumbSrcset;
    QString thumbWidth;
    QString thumbHeight;
    QString thumbLoading; // "eager" for the first row of an index page, then "lazy"
    QString pictureAddress;
    QString pictureWidth;
    QString pictureHeight;
    QString alt;
    QString caption; // empty unless file names are shown
    QString name;    // the caption without the file's extension
    // `<picture>` with a `<source>` per extra format and `</picture>` around the thumbnail and
    // around the picture, or empty where the gallery has no such files.
    QString thumbFormatsStart;
    QString thumbFormatsEnd;
    QString pictureFormatsStart;
    QString pictureFormatsEnd;
    // A clip: its player, its length ("0:07"); the clip blocks are kept and the still blocks
    // dropped.
    bool clip = false;
    QString video;
    QString duration;
    // With copies for larger screens: ` srcset="..." sizes="..."` for the picture, else empty.
    QString pictureSrcset;
    // The largest copy's size; the picture's own where it has no larger ones.
    QString pictureMaxWidth;
    QString pictureMaxHeight;
};

struct IndexPageParts {
    QString table;
    QString pageLinks; // empty for a one-page gallery
};

struct PicturePageParts {
    QString block;
    QString previous;
    QString next;
    QString index;
    QString description;
    QString refreshLine; // follows every <head>; empty without slideshow
};

// What the newer tags take on one page.
struct NewerPageValues {
    QString language;        // "de", "en", "es" or "fr"
    QString webLinkElement;  // the footer link, only for an address the user chose
    QString socialMeta;      // Open Graph and Twitter lines of this page
    QString backgroundStyle; // `background-color:...` or `background-image:url('...')`
    QString previousLink;    // picture pages: the links in today's form, empty where missing
    QString nextLink;
    QString indexLink;
    QList<PictureValues> pictures; // index pages: one per picture, for the thumbnail blocks
    PictureValues picture;         // picture pages: the page's picture
    QString viewer;                // index pages: the viewer's data and script, or empty
};

// Both throw PageTooLarge (and std::bad_alloc when memory runs out).
QString fillIndexPage(const QString &templateText, const PageValues &values, const IndexPageParts &parts,
                      const NewerPageValues &newer = {});
QString fillPicturePage(const QString &templateText, const PageValues &values, const PicturePageParts &parts,
                        const NewerPageValues &newer = {});

} // namespace vtm
