// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>

namespace vtm {

// A check box with the values 0 (off), 1 (on) and 2 (neutral, shown grayed). Only code sets the
// neutral value; a click by the user always toggles between off and on.
class TriStateCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TriStateCheckBox(const QString &text, QWidget *parent = nullptr);

    int value() const;
    void setValue(int value);

    static int valueOf(Qt::CheckState state);
    static Qt::CheckState stateOf(int value);

protected:
    void nextCheckState() override;
};

} // namespace vtm
