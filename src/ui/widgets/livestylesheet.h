// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace vtm {

// A style sheet reads "palette(...)" once, when it is set, so a bar drawn by one stayed light after
// the desktop switched to dark. This sets the sheet on `widget` and sets it again whenever the
// application's palette changes.
void setLiveStyleSheet(QWidget *widget, const QString &sheet);

} // namespace vtm
