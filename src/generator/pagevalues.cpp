// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagevalues.h"

#include "filehelpers.h"
#include "htmltext.h"
#include "picturevalues.h"

namespace vtm {

// Builds the shared values for the older designs from the plan's page settings. On an index page,
// folderPrefix is put before the background file name. On a picture page, the name is used alone.
PageValues pageValues(const GalleryPlan &plan, bool indexPage)
{
    const PageSettings &p = plan.page;
    PageValues v;
    v.font = p.font;
    v.textColour = p.textColour;
    v.title = p.title;
    v.webLink = p.webAddress;
    v.date = pageDateText();
    v.pictureBackground = p.background.used;
    if (p.background.used) {
        const QString name = fileNamePart(p.background.path);
        // If a picture background is used but its path gives no file name, neither a background
        // address nor a colour is set.
        if (!name.isEmpty())
            v.backgroundAddress = addressText((indexPage ? plan.layout.folderPrefix : QString()) + name);
    } else {
        v.backgroundColour = p.backgroundColour;
    }
    return v;
}

// Gives the same background as pageValues, but as one CSS declaration. The address is
// percent-encoded with fileAddress rather than addressText.
NewerPageValues newerPageValues(const GalleryPlan &plan, bool indexPage)
{
    const PageSettings &p = plan.page;
    NewerPageValues v;
    v.language = pageLanguage(p.language);
    v.webLinkElement = webLinkElement(p);
    // Only what is set, so that no page asks for an empty background address.
    if (!p.background.used) {
        // For example, a backgroundColour of "#ffffff" gives "background-color:#ffffff".
        v.backgroundStyle = QLatin1String("background-color:") + p.backgroundColour;
    } else if (const QString name = fileNamePart(p.background.path); !name.isEmpty()) {
        v.backgroundStyle = QLatin1String("background-image:url('") +
                            fileAddress((indexPage ? plan.layout.folderPrefix : QString()) + name) +
                            QLatin1String("')");
    }
    return v;
}

} // namespace vtm
