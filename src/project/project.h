// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictureentry.h"
#include "projectsettings.h"

#include <QList>
#include <QString>

namespace vtm {

struct Project {
    ProjectSettings Settings;
    QList<PictureEntry> Pictures;
    QString ProjectFile;
    bool Modified = false;
    bool LoadingFinished = true;
    bool GenerationRunning = false;
};

// The old converter's default install place when a program lies there, else "".
QString oldConverterPlaceIfPresent();

// The web address a new project links to; the pages show it only when the user chose another.
QString defaultWebAddress();

// The settings of a new project. Paths beside the program are built from programFolder;
// cboPattern stays `previousTemplate` when the program folder has no Standard design.
ProjectSettings defaultSettings(const QString &programFolder, const QString &previousTemplate = {});

} // namespace vtm
