// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vtm {

// File writes of a run. Each replaces the target in one step, so that no half-written file is
// ever left under the target's name; on failure `error` gets a German reason. A target that
// holds the very bytes already is left alone, so that it keeps its time (the upload and
// rsync tell changed files by it).
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error);
// A copy onto the very file it comes from leaves the file as it is and succeeds.
bool copyReplacing(const QString &source, const QString &target, QString *error);
// Moves a finished temporary file onto its target name, replacing what was there.
bool moveReplacing(const QString &from, const QString &to, QString *error);

// A name beside `target` for work in progress; `tag` keeps parallel writers apart.
QString partialPath(const QString &target, int tag);
// Whether a file name has the form partialPath gives.
bool isPartialName(const QString &fileName);
// Removes the part files directly in `folder` (left by a run that was killed); nothing else.
void removePartialFiles(const QString &folder);

} // namespace vtm
