// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a clip under each clip suffix: the container and stream headers, then the
// poster frame from the first frames.
#include "fuzzsupport.h"
#include "video/clip.h"
#include "video/poster.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t length)
{
    using namespace vtm;
    const auto [selector, payload] = fuzz::split(data, length);
    static const char *const suffixes[] = {"mp4", "mov", "m4v", "3gp", "webm", "mkv"};
    const QString source =
        fuzz::scratch().filePath(QStringLiteral("in.") + QLatin1String(suffixes[(selector & 0x7F) % 6]));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(payload);
    }

    // Every refusal says why in German; what is accepted has sizes the later steps can take.
    ClipError error;
    const std::optional<ClipInfo> clip = probeClip(source, &error);
    if (!clip) {
        if (error.reason.isEmpty())
            std::abort();
        return 0;
    }
    if (clip->storedSize.width() < 2 || clip->storedSize.height() < 2 ||
        clip->storedSize.width() > kMaxClipSide || clip->storedSize.height() > kMaxClipSide ||
        !(clip->seconds > 0) || clip->rotation % 90 != 0)
        std::abort();

    const std::optional<PosterFrame> poster = makePoster(source, *clip, &error);
    if (!poster) {
        if (error.reason.isEmpty())
            std::abort();
        return 0;
    }
    // The poster is upright: the stored size turned as the clip says, and whole.
    if (poster->size != clip->uprightSize() ||
        poster->rgb.size() != poster->bytesPerLine * poster->size.height() ||
        poster->bytesPerLine < 3 * poster->size.width())
        std::abort();
    return 0;
}
