// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/ftpupload.h"

#include <QString>

namespace vtm {

// What an upload did, for the user to read at its end: sent, unchanged, removed, failed.
QString uploadSummary(const UploadResult &result);

} // namespace vtm
