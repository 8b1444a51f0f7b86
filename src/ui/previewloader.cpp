/*
 * Loads one picture's preview on a single-thread pool through QImageReader, reduced while reading
 * to `previewSize` of its upright size and turned upright by auto-transform. `request` numbers
 * each call and clears queued work. The result is posted back to the object's thread and emitted
 * as `loaded` or `failed` only if no newer request or `cancel` came in meanwhile.
 */
#include "previewloader.h"

#include "imaging/sizes.h"

#include <QImageIOHandler>
#include <QImageReader>

namespace vtm {

PreviewLoader::PreviewLoader(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
}

PreviewLoader::~PreviewLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage PreviewLoader::loadPreview(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size comes from the header before any pixels are read; it is invalid when the file
    // cannot be read.
    const QSize stored = reader.size();
    if (!stored.isValid())
        return {};
    // The reduced size applies before the orientation is turned upright.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // For example, a photo stored at 4000x3000 with a 90-degree turn is fitted as 3000x4000. The
    // scaled size is set transposed because the reader scales before it turns.
    const QSize shown = previewSize(turned ? stored.transposed() : stored);
    reader.setScaledSize(turned ? shown.transposed() : shown);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Some readers ignore the scaled size, so the result is scaled to the exact fitted size.
    if (image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void PreviewLoader::request(const QString &path)
{
    const quint64 ticket = ++m_ticket;
    m_pool.clear();
    m_pool.start([this, path, ticket] {
        const QImage image = loadPreview(path);
        QMetaObject::invokeMethod(
            this,
            [this, image, ticket] {
                if (ticket != m_ticket)
                    return;
                if (image.isNull())
                    Q_EMIT failed();
                else
                    Q_EMIT loaded(image);
            },
            Qt::QueuedConnection);
    });
}

void PreviewLoader::cancel()
{
    ++m_ticket;
    m_pool.clear();
}

} // namespace vtm
