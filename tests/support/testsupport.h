// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vtm::test {

// A fresh program folder for one test: VIGNETTARIUM_HOME points at it while the object lives,
// and the user's real settings are never touched.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }
    // A file path inside the folder; parent folders are made.
    QString file(const QString &relative) const;
    // Copies the shipped assets of the source tree into the folder (designs, buttons, help).
    void copyAssets() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Writes a picture made in code (a colour gradient, so that a resize shows in the pixels).
// The format follows from the suffix unless `format` is given. Returns false when it failed.
bool writePicture(const QString &path, int width, int height, const char *format = nullptr, int quality = 90);
QImage gradientImage(int width, int height);

// Reads a whole file; empty when missing.
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// How a real program run ended: its exit code (-1 when it crashed or hung) and its output.
struct ProgramResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs `vignettarium-cli` with `arguments`; it lies in VTM_PROGRAM_DIR, else beside the test.
ProgramResult runCli(const QStringList &arguments);

} // namespace vtm::test
