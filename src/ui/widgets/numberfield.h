// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/numbertext.h"

#include <QObject>
#include <QString>

class QLineEdit;

namespace vtm {

// Number fields that share one last accepted text. The rule runs on every change of a field's
// text except the changes it makes itself, which reach other listeners as ordinary changes.
class NumberFieldGroup : public QObject {
    Q_OBJECT
public:
    explicit NumberFieldGroup(QObject *parent = nullptr) : QObject(parent) {}
    void add(QLineEdit *field);
    QString lastAccepted() const { return m_last; }

private:
    void onTextChanged(QLineEdit *field);
    QString m_last;
    bool m_busy = false;
};

// Lets only the digits 0 to 9 and backspace through as typed characters; everything else that
// would type a character, the clipboard shortcuts included, is dropped. Keys that type nothing
// (arrows, Tab, Delete) pass.
void allowDigitKeysOnly(QLineEdit *field);

// Focus entering the field selects its whole text.
void selectAllOnFocus(QLineEdit *field);

} // namespace vtm
