// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values of the newer template tags: page language, the footer link, social-media preview lines
// and the per-picture tags (sizes, srcset, alt text). Every value is ready for an attribute.

#include "designtemplate.h"
#include "galleryplan.h"

#include <QSize>

namespace vtm {

// "de", "en", "es" or "fr" by optLanguage.
QString pageLanguage(int optLanguage);

// `<a href="address">address</a>` for an address the user chose, else empty.
QString webLinkElement(const PageSettings &page);

// A relative address of a file below the gallery: every byte but letters, digits, "-._~" and
// "/@" is percent-encoded (UTF-8), so blanks and umlauts make valid links.
QString fileAddress(const QString &relativePath);

// A web address as the user typed it, with blanks, quotes and other bytes that may not stand in
// an address percent-encoded; attribute-escaped.
QString webAddress(const QString &address);

// Where a page lies: index pages in the target folder, picture pages in the picture folder.
enum class PageKind { Index, Picture };

// The extra formats whose files a page may offer for a picture: by default all of the
// layout's, less those whose files failed.
struct OfferedFormats {
    QList<ExtraFormat> thumbnail; // beside the thumbnail and its 2x
    QList<ExtraFormat> copy;      // beside the converted copy
    QList<int> screenFactors;     // the larger copies, each with the copy's formats
};
// The size of what a picture's link opens: a clip's web video, the converted copy, or the
// original as it is.
QSize openedSize(const GalleryPlan &plan, const QString &outputName, QSize original);

// By default: every format of the layout, and the larger copies that a picture of the upright
// size `original` gets.
OfferedFormats offeredFormats(const GalleryPlan &plan, const QString &outputName, QSize original);

// The larger copies of a picture as a page or the viewer offers them.
struct ScreenCopy {
    QString name; // in the picture folder
    QSize size;
};
QList<ScreenCopy> screenCopies(const GalleryPlan &plan, const QString &outputName, QSize original,
                               const QList<int> &factors);

// The tag values of picture `index` (its place on its index page is `slot`); `original` is the
// source size, empty when unknown.
PictureValues pictureValues(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            int index, int slot, QSize original, PageKind page);
// `clipSeconds`: a clip's length.
PictureValues pictureValues(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            int index, int slot, QSize original, PageKind page, const OfferedFormats &offered,
                            double clipSeconds = 0);

// A clip's length as the index pages show it: "0:07", "12:30", "1:02:03".
QString durationText(double seconds);

// Open Graph and Twitter-card lines. `image` and `page` are paths from the target folder;
// they become absolute only when the user chose a web address and links to it.
struct SocialMeta {
    QString title;
    QString description; // plain text or HTML; tags and line breaks are dropped
    QString image;
    QString page;
    bool largeImage = false;
};
QString socialMetaLines(const GalleryPlan &plan, const SocialMeta &meta, PageKind page);

} // namespace vtm
