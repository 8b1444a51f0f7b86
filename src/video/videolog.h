// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace vtm {

// Technical details of clips that could not be read or written; the user sees a German reason.
Q_DECLARE_LOGGING_CATEGORY(videoLog)

} // namespace vtm
