// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vtm {

// Writes the whole file through a temporary file and a rename, so that a failure leaves the old
// file whole. False with the system's reason in `reason` when the write failed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace vtm
