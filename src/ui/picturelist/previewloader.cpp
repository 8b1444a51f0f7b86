// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/previewloader.h"

#include "generator/clipsource.h"
#include "imaging/decoder.h"
#include "imaging/picturetypes.h"
#include "imaging/resample.h"
#include "imaging/sizes.h"

namespace vtm {

PreviewLoader::PreviewLoader(QObject *parent) : QObject(parent)
{
    // A single worker thread runs requests one after another. Because `request` and `cancel` clear
    // the queue, at most one outdated decode can still be running when a new one starts.
    m_pool.setMaxThreadCount(1);
}

PreviewLoader::~PreviewLoader()
{
    // Queued tasks that have not started are dropped, and the destructor waits for a running one,
    // because its lambda uses `this`.
    m_pool.clear();
    m_pool.waitForDone();
}

QImage PreviewLoader::loadPreview(const QString &path, QSize box, QSize *upright)
{
    return loadFitted(
        path, [box](QSize own) { return previewSize(own, box); }, upright);
}

QImage PreviewLoader::loadFitted(const QString &path, const std::function<QSize(QSize upright)> &fit,
                                 QSize *upright)
{
    if (isClipFile(path)) {
        // A clip shows its poster frame, as its thumbnails do.
        const QImage poster = clipPosterImage(path);
        // A null poster, or a `fit` that yields an empty size, gives a null image and leaves
        // `*upright` untouched.
        const QSize shown = poster.isNull() ? QSize() : fit(poster.size());
        if (shown.isEmpty())
            return {};
        if (upright)
            *upright = poster.size();
        // A poster that is already at the fitted size is returned without resampling.
        return shown == poster.size() ? poster : resizeExact(poster, shown);
    }
    const std::optional<PictureHeader> header = readPictureHeader(path);
    if (!header)
        return {};
    // `*upright` is written before decoding, so a caller can receive a valid size together with a
    // null image when the decode fails later.
    if (upright)
        *upright = header->uprightSize();
    const QSize shown = fit(header->uprightSize());
    if (shown.isEmpty())
        return {};
    // Decoded and reduced in the stored orientation, turned upright at the small size.
    const QSize stored = header->swapsAxes() ? shown.transposed() : shown;
    ScratchBuffer memory;
    std::optional<DecodedPicture> decoded = decodePicture(path, *header, stored, memory, nullptr);
    if (!decoded || decoded->image.isNull())
        return {};
    // The decoded pixels live in `memory`: keep a copy of our own.
    QImage image =
        decoded->image.size() == stored ? decoded->image.copy() : resizeExact(decoded->image, stored);
    if (image.isNull())
        return {};
    image = orientUpright(image, header->orientation);
    // The colour correction runs after the turn, on the small image only.
    if (decoded->colour)
        decoded->colour->applyInPlace(image);
    return image;
}

void PreviewLoader::request(const QString &path, QSize box)
{
    // Each request numbers itself. The result is posted to this object's thread and dropped unless
    // its number is still the newest. For example, A takes 1 and B takes 2, so A's result (1 != 2)
    // is never emitted.
    const quint64 ticket = ++m_ticket;
    m_pool.clear();
    m_pool.start([this, path, box, ticket] {
        QSize upright;
        const QImage image = loadPreview(path, box, &upright);
        QMetaObject::invokeMethod(
            this,
            [this, image, upright, ticket] {
                if (ticket != m_ticket)
                    return;
                if (image.isNull())
                    Q_EMIT failed();
                else
                    Q_EMIT loaded(image, upright);
            },
            Qt::QueuedConnection);
    });
}

void PreviewLoader::cancel()
{
    // A running decode still finishes, but its result no longer matches the ticket and is
    // discarded.
    ++m_ticket;
    m_pool.clear();
}

} // namespace vtm
