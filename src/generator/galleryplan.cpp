// SPDX-License-Identifier: GPL-3.0-or-later
#include "galleryplan.h"

#include "project/programfolder.h"

namespace vtm {

QList<SharedImage> GalleryPlan::sharedImages() const
{
    QList<SharedImage> images;
    // A background with used set but an empty path is a colour, not a picture, so nothing is
    // copied for it.
    if (page.background.used && !page.background.path.isEmpty())
        images << page.background;
    for (const SharedImage *button : {&page.previousButton, &page.nextButton, &page.indexButton}) {
        if (button->used)
            images << *button;
    }
    return images;
}

SizeRule screenCopyRule(const SizeRule &copy, int factor)
{
    SizeRule rule = copy;
    // factor counts tenths. For a width of 801 and factor 15, 801*15/10 = 1201.5, which rounds
    // half to even and gives 1202.
    rule.width = roundHalfEven(copy.width * factor / 10.0);
    rule.height = roundHalfEven(copy.height * factor / 10.0);
    return rule;
}

QList<int> screenFactorsFor(const GalleryPlan &plan, QSize original)
{
    QList<int> factors;
    const OutputLayout &l = plan.layout;
    // A size of 0x0 means unknown and gives no factors, as do screen copies being off or a
    // thumbnails-only layout.
    if (!l.screenCopies || l.thumbnailsOnly || original.width() < 1 || original.height() < 1)
        return factors;
    for (const int factor : OutputLayout::kScreenFactors) {
        const QSize size = screenCopyRule(plan.copy, factor).sizeFor(original);
        // A factor is kept only if its copy fits inside the original in both directions, so a
        // larger copy never enlarges the picture.
        if (size.width() <= original.width() && size.height() <= original.height())
            factors << factor;
    }
    return factors;
}

QString designTemplatePath(const DesignChoice &design, const QString &programFolder)
{
    return design.own ? design.ownPath : designPath(programFolder, design.shippedName);
}

} // namespace vtm
