// SPDX-License-Identifier: GPL-3.0-or-later
#include "gallerylock.h"

#include <QDir>

namespace vtm {

QString GalleryLock::busyMessage(const QString &folder)
{
    return QStringLiteral("Die Galerie im Ordner \"%1\" wird gerade von einem anderen Lauf erstellt. "
                          "Bitte versuchen Sie es erneut, wenn dieser beendet ist.")
        .arg(QDir::toNativeSeparators(folder));
}

GalleryLock::GalleryLock(const QString &folder)
    : m_file(std::make_unique<QLockFile>(QDir(folder).filePath(fileName())))
{
    // A run may take far longer than any age would tell: only a lock whose process has ended is stale.
    m_file->setStaleLockTime(0);
}

GalleryLock::Result GalleryLock::take(bool wait, const std::atomic<bool> &cancel)
{
    while (!m_file->tryLock(wait ? 200 : 0)) {
        if (m_file->error() != QLockFile::LockFailedError)
            return Result::Unavailable;
        if (!wait || cancel.load())
            return Result::Busy;
    }
    return Result::Taken;
}

} // namespace vtm
