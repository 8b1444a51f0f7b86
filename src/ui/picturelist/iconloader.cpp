// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/iconloader.h"

#include "ui/picturelist/previewloader.h"

#include <QPainter>

namespace vtm {

namespace {

// The picture centred on a square: the list lays its text out after the icon's own width, so a
// portrait's narrower icon moved its text to the left of the landscape rows'.
QImage squared(const QImage &picture)
{
    if (picture.isNull() ||
        (picture.width() == IconLoader::kIconSize && picture.height() == IconLoader::kIconSize))
        return picture;
    QImage square(IconLoader::kIconSize, IconLoader::kIconSize, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((square.width() - picture.width()) / 2, (square.height() - picture.height()) / 2,
                      picture);
    return square;
}

} // namespace

IconLoader::IconLoader(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1);   // the generation run needs the other cores more
    m_cache.setMaxCost(32 * 1024); // kilobytes: a few thousand icons
}

IconLoader::~IconLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QIcon IconLoader::icon(const QString &path)
{
    if (m_cache.contains(path))
        return cached(path);
    if (m_waiting.contains(path))
        return {};
    m_waiting.insert(path);
    m_pool.start([this, path] {
        {
            const QMutexLocker lock(&m_runningLock);
            m_running.insert(path);
        }
        const QImage image = squared(PreviewLoader::loadFitted(path, [](QSize upright) {
            return upright.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        }));
        QMetaObject::invokeMethod(
            this,
            [this, path, image] {
                m_waiting.remove(path);
                {
                    const QMutexLocker lock(&m_runningLock);
                    m_running.remove(path);
                }
                ++m_decoded;
                // Pixmaps belong to the window's thread.
                auto *pixmap = new QPixmap(QPixmap::fromImage(image));
                m_cache.insert(path, pixmap, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
                Q_EMIT iconReady(path);
            },
            Qt::QueuedConnection);
    });
    return {};
}

QIcon IconLoader::cached(const QString &path) const
{
    const QPixmap *pixmap = m_cache.object(path);
    return pixmap && !pixmap->isNull() ? QIcon(*pixmap) : QIcon();
}

void IconLoader::dropWaiting()
{
    m_pool.clear();
    // A task already begun still delivers, so asking for it again would decode it twice; the
    // others are asked for again when shown.
    const QMutexLocker lock(&m_runningLock);
    m_waiting = m_running;
}

} // namespace vtm
