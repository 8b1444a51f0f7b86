// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace vtm {

// A whole number as typed or stored: blanks around, an optional sign and digits; nothing for any
// other text or a number beyond int.
std::optional<int> wholeNumber(QStringView text);

// True when `text` reads as a number: blanks (spaces) around, an optional sign, digits and at most one
// decimal comma, with at least one digit.
bool isNumberText(const QString &text);

// One edit of a number field: the points go, a text that is no number is refused for the last
// accepted one, an empty field shows "0".
struct NumberEdit {
    QString text;         // what the field shows afterwards
    QString lastAccepted; // the group's last accepted text afterwards
    bool refused = false; // the edit was refused: beep
    bool selectZero = false;
};
NumberEdit editNumberText(const QString &typed, const QString &lastAccepted);

// A stored number text as its field holds it once placed: the edit rule of a field that has
// accepted nothing yet, so that text which is no number becomes "0"; a number longer than the
// field takes becomes the nearest value the field can hold, "5000" in three characters "999".
QString placedNumberText(const QString &stored, int maxLength);

} // namespace vtm
