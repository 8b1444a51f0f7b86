// SPDX-License-Identifier: GPL-3.0-or-later
#include "linktarget.h"

namespace vtm {

// Builds the text that follows each index link's address: nothing, a plain new-window target, or
// an onclick script opening a named popup with the project's position texts and yes/no features.
// The script keeps placeholders, so it is made once. fillLinkTarget then puts in a per-picture
// window name and a size padded by 33 by 29 pixels, so 800x600 becomes width 833, height 629.
QString linkTargetFragment(const PopupWindow &p)
{
    if (!p.newWindow)
        return {};
    if (!p.scripted)
        return QStringLiteral("target=\"_blank\"");
    const auto yesNo = [](bool flag) { return flag ? QLatin1String("yes") : QLatin1String("no"); };
    return QLatin1String("target=\"<TARGETID>\" onclick=\"window.open('','<TARGETID>','top=") + p.posY +
           QLatin1String(",screenX=100,left=") + p.posX +
           QLatin1String(",screenY=100,height=<HEIGHT>,width=<WIDTH>,scrollbars=") + yesNo(p.scrollBars) +
           QLatin1String(",status=") + yesNo(p.statusBar) + QLatin1String(",toolbar=") +
           yesNo(p.navigationBar) + QLatin1String(",location=") + yesNo(p.addressBox) +
           QLatin1String(",resizable=") + yesNo(p.resizable) + QLatin1String("')\"");
}

QString fillLinkTarget(const QString &fragment, int index, QSize opened)
{
    QString text = fragment;
    text.replace(QLatin1String("<TARGETID>"), QString::number(index) + QLatin1String("id"));
    text.replace(QLatin1String("<HEIGHT>"), QString::number(opened.height() + 29));
    text.replace(QLatin1String("<WIDTH>"), QString::number(opened.width() + 33));
    return text;
}

} // namespace vtm
