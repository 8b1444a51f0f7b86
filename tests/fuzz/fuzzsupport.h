// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace vtm::fuzz {

// One scratch folder for the whole fuzzing process; each input overwrites the files in it.
inline const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

// Qt wants an application object for its plugins (image formats) and settings paths.
inline void startQt(int *argc, char ***argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // Readers warn about every damaged input; printing that would cost more than the reading.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &) {
        if (type == QtFatalMsg)
            std::abort();
    });
    qputenv("VIGNETTARIUM_HOME", scratch().filePath(QStringLiteral("home")).toUtf8());
    static QCoreApplication app(*argc, *argv);
}

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The first byte of an input picks a variant; the rest is the payload.
struct Split {
    uint8_t selector = 0;
    QByteArray payload;
};

inline Split split(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    return {data[0], bytesOf(data + 1, size - 1)};
}

} // namespace vtm::fuzz
