// SPDX-License-Identifier: GPL-3.0-or-later
#include "galleryplan.h"

#include "project/programfolder.h"

namespace vtm {

QList<SharedImage> GalleryPlan::sharedImages() const
{
    QList<SharedImage> images;
    if (page.background.used && !page.background.path.isEmpty())
        images << page.background;
    for (const SharedImage *button : {&page.previousButton, &page.nextButton, &page.indexButton}) {
        if (button->used)
            images << *button;
    }
    return images;
}

QString designTemplatePath(const DesignChoice &design, const QString &programFolder)
{
    return design.own ? design.ownPath : designPath(programFolder, design.shippedName);
}

} // namespace vtm
