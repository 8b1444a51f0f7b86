// SPDX-License-Identifier: GPL-3.0-or-later
#include "videolog.h"

namespace vtm {

Q_LOGGING_CATEGORY(videoLog, "vtm.video")

} // namespace vtm
