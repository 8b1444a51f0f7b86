// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

namespace vtm {

// How a picture link opens its picture: in the page, in a new window, or in a popup window of
// a script, with the popup's position texts as the project holds them (they are not checked).
struct PopupWindow {
    bool newWindow = false;
    bool scripted = false;
    QString posX;
    QString posY;
    bool scrollBars = false;
    bool statusBar = false;
    bool navigationBar = false;
    bool addressBox = false;
    bool resizable = false;
};

// The text every index link carries after its address: empty, target="_blank", or the popup
// window script with the placeholders <TARGETID>, <HEIGHT> and <WIDTH>.
QString linkTargetFragment(const PopupWindow &popup);

// The fragment for picture `index`, whose link opens a picture of `opened` pixels.
QString fillLinkTarget(const QString &fragment, int index, QSize opened);

} // namespace vtm
