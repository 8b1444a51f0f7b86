#include "linktarget.h"

#include "project/projectsettings.h"

namespace vtm {

QString linkTargetFragment(const ProjectSettings &s)
{
    if (s.chkNewWin != 1)
        return {};
    if (s.chkUseJS != 1)
        return QStringLiteral("target=\"_blank\"");
    const auto yesNo = [](int flag) { return flag == 1 ? QLatin1String("yes") : QLatin1String("no"); };
    return QLatin1String("target=\"<TARGETID>\" onclick=\"window.open('','<TARGETID>','top=") + s.PosY +
           QLatin1String(",screenX=100,left=") + s.PosX +
           QLatin1String(",screenY=100,height=<HEIGHT>,width=<WIDTH>,scrollbars=") + yesNo(s.chkScrollBars) +
           QLatin1String(",status=") + yesNo(s.chkStatusBar) + QLatin1String(",toolbar=") +
           yesNo(s.chkNavBar) + QLatin1String(",location=") + yesNo(s.chkAddressBox) +
           QLatin1String(",resizable=") + yesNo(s.chkResizable) + QLatin1String("')\"");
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
