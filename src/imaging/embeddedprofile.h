// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vtm {

// The ICC profile a PNG (iCCP) or WebP (ICCP) file embeds, read from its chunks; empty when it
// has none or the chunk is damaged. Qt reads these profiles only when it understands them,
// which leaves out grey and lookup-table profiles.
QByteArray embeddedIccProfile(const QString &path, const QByteArray &format);

} // namespace vtm
