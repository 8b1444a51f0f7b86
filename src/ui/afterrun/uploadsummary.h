#pragma once

#include "net/ftpupload.h"

#include <QString>

namespace vtm {

// What an upload did, for the user to read at its end: sent, unchanged, removed, failed.
QString uploadSummary(const UploadResult &result);

} // namespace vtm
