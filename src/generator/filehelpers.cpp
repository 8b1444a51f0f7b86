// SPDX-License-Identifier: GPL-3.0-or-later
#include "filehelpers.h"

#include <QFileInfo>

namespace vtm {

bool folderExists(const QString &path)
{
    QString p = path.trimmed();
    // The size check keeps a lone "/" whole. Only one separator is chopped, so "a//" is tested as
    // "a/".
    if (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    if (p.isEmpty())
        return false;
    return QFileInfo(p).isDir();
}

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // An existing file that cannot be read counts as missing.
    return info.isFile() && info.isReadable();
}

QString fileNamePart(const QString &path, bool withoutExtension)
{
    if (path.isEmpty())
        return {};
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes were turned into slashes above, so Windows paths split too; with no slash, -1 +
    // 1 takes the whole string.
    QString last = p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
    if (withoutExtension) {
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        // A name that starts with its only dot, such as ".bashrc", becomes empty.
        if (dot >= 0)
            last.truncate(dot);
    }
    return last;
}

} // namespace vtm
