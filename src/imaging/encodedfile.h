// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>

namespace vtm {

// Writes the parts one after another to `path` through a temporary file that replaces the target
// only when complete, inside the write gate. False with the system's reason when it failed; the
// target then stays as it was.
bool saveEncodedFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *reason);

} // namespace vtm
