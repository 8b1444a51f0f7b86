// SPDX-License-Identifier: GPL-3.0-or-later
#include "uploadplan.h"

#include "designtemplate.h"
#include "filehelpers.h"
#include "imaging/picture.h"
#include "outputlayout.h"
#include "viewerdata.h"

namespace vtm {

QStringList plannedUploadList(const GalleryPlan &plan, const QList<PictureEntry> &pictures,
                              const QString &programFolder)
{
    const int count = static_cast<int>(pictures.size());
    const OutputLayout &l = plan.layout;
    const QList<SharedImage> shared = plan.sharedImages();
    const QStringList names = assignOutputNames(l, shared, pictures);
    QStringList files;
    for (const SharedImage &image : shared)
        files << l.pictureFolderPath(fileNamePart(image.path));
    // The viewer choice uses the design template's text, so the lists with and without the
    // viewer's files follow the same rule the run uses.
    const bool viewer =
        viewerWanted(plan, readDesignTemplate(designTemplatePath(plan.design, programFolder)).text);
    if (viewer)
        files << l.pictureFolderPath(kViewerScriptName);
    // A JPEG of our converter, then the files beside it.
    const auto jpegAndExtras = [&](const QString &jpeg) {
        files << l.pictureFolderPath(jpeg);
        for (const ExtraFormat format : l.extraFormats)
            files << l.pictureFolderPath(OutputLayout::extraName(jpeg, format));
    };
    if (l.thumbnails) {
        for (const QString &name : names) {
            jpegAndExtras(l.thumbnailName(name));
            if (l.thumbnails2x)
                jpegAndExtras(l.thumbnail2xName(name));
        }
    }
    // Pictures are walked page by page; for example, with perPage 20 and 45 pictures over three
    // pages, page 3 covers indexes 40 to 44 because qMin stops at count.
    for (int page = 1; page <= l.pageCount; ++page) {
        for (int i = (page - 1) * l.perPage; i < qMin(count, page * l.perPage); ++i) {
            // A converted original brings its JPEG and extra formats; an unconverted one is listed
            // as its single file under its original name.
            if (!l.thumbnailsOnly && l.originalConverted(names[i])) {
                jpegAndExtras(l.originalName(names[i]));
                // Which larger copies there are follows from the picture's size.
                if (l.screenCopies) {
                    // An unreadable header passes an empty QSize, and screenFactorsFor decides
                    // from that which larger copies are listed.
                    const std::optional<PictureHeader> header = readPictureHeader(pictures[i].fullPath());
                    for (const int factor : screenFactorsFor(plan, header ? header->uprightSize() : QSize()))
                        jpegAndExtras(OutputLayout::screenCopyName(names[i], factor));
                }
            } else if (!l.thumbnailsOnly)
                files << l.pictureFolderPath(l.originalName(names[i]));
            // A picture page follows that picture's own files, before the next picture.
            if (l.picturePages)
                files << l.pictureFolderPath(OutputLayout::pageName(names[i]));
        }
        // Without the viewer, each index page comes straight after its own pictures; with it, the
        // pages are listed only after the data file.
        if (!viewer)
            files << l.indexPagePath(page);
    }
    // With the viewer the index pages wait for the last picture and its data; the entry page
    // follows the first.
    if (viewer)
        files << l.pictureFolderPath(kViewerDataName);
    for (int page = 1; viewer && page <= l.pageCount; ++page) {
        files << l.indexPagePath(page);
        // The entry page is listed only once, after the first index page, and only when
        // entryPageName gives a name.
        if (const QString entry = entryPageName(l, names); page == 1 && !entry.isEmpty())
            files << l.saveDir + QLatin1Char('/') + entry;
    }
    return files;
}

} // namespace vtm
