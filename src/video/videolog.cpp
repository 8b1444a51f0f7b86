#include "videolog.h"

namespace vtm {

Q_LOGGING_CATEGORY(videoLog, "vtm.video")

} // namespace vtm
