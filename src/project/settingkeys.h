#pragma once

#include "projectsettings.h"

#include <QString>

#include <span>

namespace vtm {

// How a setting is kept in the project file.
enum class ValueForm {
    Flag,       // "0" or "1"
    Choice,     // the 0-based option index
    Quality,    // the JPEG quality negated, "-100" to "0"
    Colour,     // the colour value in decimal
    Boolean,    // "True" or "False"
    Text,       // as it is
    NumberText, // as it is; meant to hold a whole number of at most maxLength characters
};

// One key of the project file and the field it stands for; exactly one member pointer is set.
struct SettingKey {
    const char *section;
    const char *key;
    ValueForm form;
    int options; // how many options a choice has
    int ProjectSettings::*number;
    QString ProjectSettings::*text;
    bool ProjectSettings::*boolean;
    int maxLength = 0; // number text: the most characters its field takes
    // A key newer than the old file format: written only when it differs from a new project's
    // value or the file holds it already, so that older projects keep their bytes.
    bool newer = false;
};

inline constexpr int kSettingsSectionKeys = 56;

// Every key of the sections "Settings" (53 keys of old and the newer ones after them), "FTP"
// and "JavaScript", in the order the project file is written.
std::span<const SettingKey> settingKeys();

// The row of a field; every field has one.
const SettingKey &settingKey(QString ProjectSettings::*field);
const SettingKey &settingKey(int ProjectSettings::*field);

// The text a field is stored as.
QString storedText(const ProjectSettings &settings, const SettingKey &key);

// Puts the stored text into the field. Text that is no valid value of the field's form (a flag
// of 2, a choice without its option, a colour that is no number) leaves the field as it is, so
// that a damaged file falls back to the value the field held before.
void applyStoredText(ProjectSettings &settings, const SettingKey &key, const QString &text);

} // namespace vtm
