// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The full-screen viewer of the index pages: which galleries get it, and the data it reads.
// Every picture of the gallery goes into one JSON element on every index page, so that the
// viewer moves across index pages without asking the server for anything.

#include "galleryplan.h"
#include "outputlayout.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vtm {

namespace tags {
inline const QString viewer = QStringLiteral("<VIGNETTARIUM_VIEWER>");
} // namespace tags

// The viewer's script as shipped beside the designs, and its name in the picture folder.
inline const QString kViewerScriptName = QStringLiteral("vtm-viewer.js");
QString viewerScriptSource(const QString &programFolder);

// The design asks for the viewer and the index links open their target in the same window; a
// gallery of thumbnails alone, popup windows and new windows keep what the user chose.
bool viewerWanted(const GalleryPlan &plan, const QString &designText);

// One picture as the viewer shows it. Paths are from the target folder, where the index pages lie.
struct ViewerPicture {
    QString page;       // what the picture's link opens: its picture page, or the picture
    QString file;       // the picture the viewer shows
    QString thumbnail;  // shown while `file` loads; empty without thumbnails
    bool video = false; // `file` is a clip's web video, `thumbnail` its poster
    QSize size;         // of `file`, empty when unknown
    QString alt;
    QString caption;     // plain text, empty unless file names are shown
    QString description; // HTML, as the picture page shows it
    QString original;    // an address, empty when the gallery has no original to offer
    // `file` in the formats browsers may pick before it, as (type, path) in the order offered.
    QList<std::pair<QString, QString>> formats;
};

ViewerPicture viewerPicture(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            QSize shownSize, const QString &description,
                            const QList<ExtraFormat> &formats = {});

// What the viewer tag becomes on an index page: the JSON element and the script element.
QString viewerElements(const GalleryPlan &plan, const QList<ViewerPicture> &pictures);

// A JSON string literal that may stand inside a <script> element: besides quotes, backslashes
// and control characters, '<', '>', '&' and every character beyond ASCII are written as \uXXXX,
// so that neither "</script>" nor the page's encoding can break it.
QString jsonString(const QString &text);

// "index.html" in the target folder, for galleries whose first index page has another name,
// so that the folder's own address shows the gallery; empty when no entry page is needed, or
// when a picture's own file (`names` are the output names) bears that name.
QString entryPageName(const OutputLayout &layout, const QStringList &names);

} // namespace vtm
