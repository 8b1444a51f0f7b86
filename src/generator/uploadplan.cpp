#include "uploadplan.h"

#include "filehelpers.h"
#include "outputlayout.h"

namespace vtm {

QStringList plannedUploadList(const GalleryPlan &plan, const QList<PictureEntry> &pictures)
{
    const int count = static_cast<int>(pictures.size());
    const OutputLayout &l = plan.layout;
    const QList<SharedImage> shared = plan.sharedImages();
    const QStringList names = assignOutputNames(l, shared, pictures);
    QStringList files;
    for (const SharedImage &image : shared)
        files << l.pictureFolderPath(fileNamePart(image.path));
    if (l.thumbnails) {
        for (const QString &name : names) {
            files << l.pictureFolderPath(l.thumbnailName(name));
            if (l.thumbnails2x)
                files << l.pictureFolderPath(l.thumbnail2xName(name));
        }
    }
    for (int page = 1; page <= l.pageCount; ++page) {
        for (int i = (page - 1) * l.perPage; i < qMin(count, page * l.perPage); ++i) {
            if (!l.thumbnailsOnly)
                files << l.pictureFolderPath(l.originalName(names[i]));
            if (l.picturePages)
                files << l.pictureFolderPath(OutputLayout::pageName(names[i]));
        }
        files << l.indexPagePath(page);
    }
    return files;
}

} // namespace vtm
