// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace vtm {

// Qt's own texts (standard dialogs, message box buttons, the text fields' context menus) in
// German, from the distribution's Qt translations or a "translations" folder beside the program.
// The program speaks German whatever the system's language is. False when none were found; the
// program then runs with Qt's English texts.
bool installGermanQtTexts(QCoreApplication &app);

// Dates and numbers in German (the file dialogs' dates, counts in progress texts), whatever the
// system's language is.
void useGermanLocale();

} // namespace vtm
