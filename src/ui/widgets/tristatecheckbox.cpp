// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/tristatecheckbox.h"

namespace vtm {

TriStateCheckBox::TriStateCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // The third state is enabled, so stateOf(2) can show the neutral, grayed look.
    setTristate(true);
}

int TriStateCheckBox::valueOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        break;
    }
    // PartiallyChecked and any value outside the enum give 2.
    return 2;
}

Qt::CheckState TriStateCheckBox::stateOf(int value)
{
    // Only 0 and 2 are special; any other number, such as 1, -1 or 5, means on.
    return value == 0 ? Qt::Unchecked : (value == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

int TriStateCheckBox::value() const
{
    return valueOf(checkState());
}

void TriStateCheckBox::setValue(int value)
{
    setCheckState(stateOf(value));
}

void TriStateCheckBox::nextCheckState()
{
    // From on a click goes to off and from off or neutral to on, so a click never reaches neutral.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace vtm
