// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/germanqt.h"

#include <QLocale>

namespace vtm::test {

// The program's German locale for the length of one test; the locale before comes back after it.
class GermanLocale {
public:
    GermanLocale() { useGermanLocale(); }
    ~GermanLocale() { QLocale::setDefault(m_before); }
    GermanLocale(const GermanLocale &) = delete;
    GermanLocale &operator=(const GermanLocale &) = delete;

private:
    QLocale m_before;
};

} // namespace vtm::test
