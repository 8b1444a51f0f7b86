#pragma once

#include "projectsettings.h"

#include <QList>
#include <QString>

namespace vtm {

struct PictureEntry {
    QString FilePath; // folder without trailing '/', "" for the root folder
    QString FileName;
    QString FileTitle;
    QString FileDesc; // line breaks are "\r\n"

    QString fullPath() const { return FilePath + QLatin1Char('/') + FileName; }
    bool operator==(const PictureEntry &) const = default;
};

// A new list entry for a chosen file: the title starts as the file name.
PictureEntry newPictureEntry(const QString &folder, const QString &fileName);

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

// The settings of a new project. Paths beside the program are built from programFolder;
// cboPattern stays `previousTemplate` when the program folder has no Standard design.
ProjectSettings defaultSettings(const QString &programFolder, const QString &previousTemplate = {});

} // namespace vtm
