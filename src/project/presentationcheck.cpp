// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentationcheck.h"

#include "numbertext.h"
#include "projectsettings.h"

namespace vtm {

QString presentationCheckMessage()
{
    return QStringLiteral("Bitte geben Sie in alle Felder der Registerkarte \"Präsentation\" ausschliesslich "
                          "Ganzzahlen zwischen 1 und 999 an.");
}

static bool positive(const QString &text)
{
    // Decimals such as "1,5", 0, negatives and any other text all fail.
    const std::optional<int> v = wholeNumber(text);
    return v && *v >= 1;
}

bool presentationCheckPasses(const ProjectSettings &s)
{
    // Size option 1 uses only txtSize2; every other option needs txtSize0 and txtSize1.
    if (s.optSize == 1) {
        if (!positive(s.txtSize2))
            return false;
    } else if (!positive(s.txtSize0) || !positive(s.txtSize1)) {
        return false;
    }
    // With conversion on, txtSize4 is always checked, and txtSize3 only when chkORelativity is not
    // 1.
    if (s.chkConvertOPics == 1) {
        if (!positive(s.txtSize4))
            return false;
        if (s.chkORelativity != 1 && !positive(s.txtSize3))
            return false;
    }
    return positive(s.txtMaxPicsPerPage) && positive(s.txtMaxPicsPerLine);
}

} // namespace vtm
