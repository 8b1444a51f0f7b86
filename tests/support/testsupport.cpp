// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

#ifndef VTM_SOURCE_DIR
#error "VTM_SOURCE_DIR must be defined"
#endif

namespace vtm::test {

// Both whether the variable was set and its old value are kept, so that the destructor can tell
// "unset" from "set to empty". The 'vtmini' subfolder is created up front.
TempProgramFolder::TempProgramFolder()
{
    m_hadPrevious = qEnvironmentVariableIsSet("VIGNETTARIUM_HOME");
    m_previous = qgetenv("VIGNETTARIUM_HOME");
    qputenv("VIGNETTARIUM_HOME", m_dir.path().toUtf8());
    QDir(m_dir.path()).mkpath(QStringLiteral("vtmini"));
}

TempProgramFolder::~TempProgramFolder()
{
    if (m_hadPrevious)
        qputenv("VIGNETTARIUM_HOME", m_previous);
    else
        qunsetenv("VIGNETTARIUM_HOME");
}

// The parent folders are created first, so the path can be written to at once, e.g. "a/b/c.txt"
// creates "a/b".
QString TempProgramFolder::file(const QString &relative) const
{
    const QString p = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    return p;
}

void TempProgramFolder::copyAssets() const
{
    const QString from = QStringLiteral(VTM_SOURCE_DIR "/assets");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = m_dir.filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // `QFile::copy` does not overwrite an existing file, so any copy already in the folder is
        // removed first.
        QFile::remove(dst);
        QFile::copy(src, dst);
    }
}

QImage gradientImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        // Red rises across the picture and green down it, with blue fixed at 96. With a width of
        // 3, x = 1 gives 255·1/2 = 127. A width or height of 1 gives 0 and avoids a division by
        // zero.
        for (int x = 0; x < width; ++x)
            line[x] =
                qRgb(width > 1 ? 255 * x / (width - 1) : 0, height > 1 ? 255 * y / (height - 1) : 0, 96);
    }
    return img;
}

bool writePicture(const QString &path, int width, int height, const char *format, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A null `format` lets Qt choose the format from the suffix.
    return gradientImage(width, height).save(path, format, quality);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Returns true only when the file opened and every byte was written. Any older, longer content
    // is cut off.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

ProgramResult runCli(const QStringList &arguments)
{
    const QString folder = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath());
    QProcess process;
    process.start(folder + QStringLiteral("/vignettarium-cli"), arguments);
    // After 120 seconds the process is killed and waited for. It then ends as a crash, so the exit
    // code is -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    // Output is read only after the process has ended, and it is decoded as UTF-8.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vtm::test
