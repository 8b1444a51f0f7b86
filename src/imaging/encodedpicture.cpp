// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodedpicture.h"

namespace vtm {

QByteArray exifTiffBlock(const QByteArray &app1Segment)
{
    static const QByteArray head("\xFF\xE1\0\0Exif\0\0", 10);
    // Bytes 2 and 3 hold the segment length and go unchecked; only the marker and the six bytes
    // after them must match.
    if (app1Segment.size() <= head.size() || !app1Segment.startsWith("\xFF\xE1") ||
        app1Segment.mid(4, 6) != head.mid(4))
        return {};
    return app1Segment.mid(head.size());
}

} // namespace vtm
