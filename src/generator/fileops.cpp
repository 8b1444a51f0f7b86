// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileops.h"

#include "imaging/writegate.h"
#include "project/atomicfile.h"

#include "outputlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace vtm {

namespace {

QString notWritten(const QString &path)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(path);
}

// Reads the target only when its size already fits.
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Sizes are compared before reading. A missing file has size 0, so with empty bytes the open
    // fails and the function returns false.
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

bool holdsSameBytes(const QString &path, const QString &source)
{
    const QFileInfo target(path);
    if (!target.isFile() || target.size() != QFileInfo(source).size())
        return false;
    QFile a(path), b(source);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    // The files are compared in 1 MiB pieces until both reach their end; the first piece that
    // differs ends the loop.
    while (!a.atEnd() || !b.atEnd()) {
        if (a.read(kChunk) != b.read(kChunk))
            return false;
    }
    return true;
}

} // namespace

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // A target that already holds these bytes is left as it is.
    if (holdsBytes(path, bytes))
        return true;
    QString reason;
    if (writeFileAtomically(path, bytes, &reason))
        return true;
    // The writer's reason follows the general sentence after a space.
    if (error)
        *error = notWritten(path) + QLatin1Char(' ') + reason;
    return false;
}

bool moveReplacing(const QString &from, const QString &to, QString *error)
{
    // If the rename fails, the source file (a partial file in copyReplacing) is deleted so it does
    // not linger; the message names only the target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        if (error)
            *error = notWritten(to);
        return false;
    }
    return true;
}

QString partialPath(const QString &target, int tag)
{
    const QFileInfo info(target);
    // For example, target "/g/a.jpg" with tag 3 gives "/g/.a.jpg.3.vtm-part", hidden in the
    // target's own folder.
    return info.path() + QLatin1String("/.") + info.fileName() + QLatin1Char('.') + QString::number(tag) +
           QLatin1String(".vtm-part");
}

bool isPartialName(const QString &fileName)
{
    // With the suffix a save file may add to a name while it writes.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9]+\\.vtm-part(\\.[A-Za-z0-9]{6})?$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // This matches partialPath names, optionally followed by six letters or digits, such as
    // ".a.jpg.3.vtm-part.Ab12Cd".
    return pattern.match(fileName).hasMatch();
}

void removePartialFiles(const QString &folder)
{
    QDir dir(folder);
    // The glob is only a coarse filter, and isPartialName does the real check. Hidden is needed
    // because every partial name starts with a dot. Symbolic links are left in place.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral(".*.vtm-part*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (isPartialName(entry.fileName()) && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}

bool copyReplacing(const QString &source, const QString &target, QString *error)
{
    // Nothing is copied when both paths name the same file or the target already holds identical
    // bytes.
    if (samePath(source, target) || holdsSameBytes(target, source))
        return true;
    const QString partial = partialPath(target, 0);
    // The gate object is held until the function returns, so the copy and the rename both happen
    // while it is held.
    const auto gate = enterWriteGate();
    // A stale partial file is removed first, because QFile::copy will not overwrite an existing
    // destination.
    QFile::remove(partial);
    QFile in(source);
    if (!in.copy(partial)) {
        QFile::remove(partial);
        if (error)
            *error =
                QStringLiteral("Die Datei \"%1\" kann nicht nach \"%2\" kopiert werden.").arg(source, target);
        return false;
    }
    return moveReplacing(partial, target, error);
}

} // namespace vtm
