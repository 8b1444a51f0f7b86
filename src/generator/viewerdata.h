// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The full-screen viewer of the index pages: which galleries get it, and the data it reads.
// Every picture of the gallery goes into one data file beside the script, which all index pages
// share, so that the viewer moves across index pages while each page carries two lines only.
// The data holds what the rules of the layout do not tell: the viewer makes every address
// from a picture's name as the run does.

#include "galleryplan.h"
#include "outputlayout.h"
#include "picturevalues.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vtm {

namespace tags {
inline const QString viewer = QStringLiteral("<VIGNETTARIUM_VIEWER>");
} // namespace tags

// The viewer's script as shipped beside the designs, and its name in the picture folder.
inline const QString kViewerScriptName = QStringLiteral("vtm-viewer.js");
// The data of every picture, beside the script.
inline const QString kViewerDataName = QStringLiteral("vtm-bilder.js");
QString viewerScriptSource(const QString &programFolder);

// The design asks for the viewer and the index links open their target in the same window; a
// gallery of thumbnails alone, popup windows and new windows keep what the user chose.
bool viewerWanted(const GalleryPlan &plan, const QString &designText);

// One picture as the viewer shows it. Paths are from the target folder, where the index pages lie.
struct ViewerPicture {
    QString name;       // its output name
    QString file;       // the picture the viewer shows
    QString thumbnail;  // shown while `file` loads; empty without thumbnails
    bool video = false; // `file` is a clip's web video, `thumbnail` its poster
    QSize size;         // of `file`, empty when unknown
    QString alt;
    QString caption;     // plain text, empty unless file names are shown
    QString description; // HTML, as the picture page shows it
    // `file` in the formats browsers may pick before it, as (type, path) in the order offered.
    QList<std::pair<QString, QString>> formats;
    // The widths of the larger copies, in the order of OutputLayout::kScreenFactors; each lies
    // beside `file` by the same rule, with the same formats.
    QList<int> largerWidths;
};

// `original` is the picture's upright size, empty when unknown.
ViewerPicture viewerPicture(const GalleryPlan &plan, const PictureEntry &picture, const QString &outputName,
                            QSize original, const QString &description, const OfferedFormats &offered);

// What the viewer tag becomes on an index page: the script element, which names the data file.
QString viewerElements(const GalleryPlan &plan);
// The data file: one JavaScript statement that hands the viewer its words and the pictures.
QString viewerData(const GalleryPlan &plan, const QList<ViewerPicture> &pictures);

// A JSON string literal that may stand inside a <script> element: besides quotes, backslashes
// and control characters, '<', '>', '&' and every character beyond ASCII are written as \uXXXX,
// so that neither "</script>" nor the page's encoding can break it.
QString jsonString(const QString &text);

// "index.html" in the target folder, for galleries whose first index page has another name,
// so that the folder's own address shows the gallery; empty when no entry page is needed, or
// when a picture's own file (`names` are the output names) bears that name.
QString entryPageName(const OutputLayout &layout, const QStringList &names);

} // namespace vtm
