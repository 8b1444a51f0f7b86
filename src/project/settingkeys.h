// SPDX-License-Identifier: GPL-3.0-or-later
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
    Count,      // a whole number from minimum to maximum
};

// One key of the project file, the field it stands for and the widget that shows it; exactly one
// member pointer is set. Everything the program knows about one setting lives in its row.
struct SettingKey {
    const char *section;
    const char *key;
    ValueForm form;
    int options; // how many options a choice has
    int ProjectSettings::*number;
    QString ProjectSettings::*text;
    bool ProjectSettings::*boolean;
    int maxLength = 0; // number texts, colours and counts: the most characters their field takes
    // A key newer than the old file format: written only when it differs from a new project's
    // value or the file holds it already, so that older projects keep their bytes.
    bool newer = false;
    // Qualities, colours and counts: the values the field holds.
    int minimum = 0;
    int maximum = 0;
    // The objectName of the widget that shows the setting, null for none. A choice's option
    // buttons are named "NAME(index)"; a quality's bar is the text's name with "scr" for "txt",
    // a colour's swatch with "pic" for "txt".
    const char *widget = nullptr;
    // The objectName of the label that names the widget, null for none; it shares the help entry.
    const char *label = nullptr;
    // The entry of help.dat that explains the widget, -1 for none; option i of a choice has
    // entry help + i.
    int help = -1;
    // Number texts: only digit keys type; and the size fields share one last accepted text.
    bool digitKeysOnly = false;
    bool sharesLastAccepted = false;
    // Number texts without a field in the main window: placing keeps them as stored, unchecked.
    bool keptAsStored = false;
    // A new project's value as stored; null for 0, "False" or "".
    const char *initial = nullptr;

    // Makers for the table's rows.
    constexpr SettingKey shown(int helpEntry = -1) const { return shownAs(key, helpEntry); }
    constexpr SettingKey shownAs(const char *objectName, int helpEntry = -1) const
    {
        SettingKey k = *this;
        k.widget = objectName;
        k.help = helpEntry;
        return k;
    }
    constexpr SettingKey labelled(const char *objectName) const
    {
        SettingKey k = *this;
        k.label = objectName;
        return k;
    }
    constexpr SettingKey startsAs(const char *stored) const
    {
        SettingKey k = *this;
        k.initial = stored;
        return k;
    }
    constexpr SettingKey keptAsIs() const
    {
        SettingKey k = *this;
        k.keptAsStored = true;
        return k;
    }
    constexpr SettingKey digits(bool shared = false) const
    {
        SettingKey k = *this;
        k.digitKeysOnly = true;
        k.sharesLastAccepted = shared;
        return k;
    }
};

inline constexpr int kSettingsSectionKeys = 58;

// Every key of the sections "Settings" (53 keys of old and the newer ones after them), "FTP"
// (4 keys of old and the newer ones after them) and "JavaScript", in the order the project file
// is written.
std::span<const SettingKey> settingKeys();

// The row of a field; every field has one.
const SettingKey &settingKey(QString ProjectSettings::*field);
const SettingKey &settingKey(int ProjectSettings::*field);
const SettingKey &settingKey(bool ProjectSettings::*field);

// The objectName of the widget that shows the field's setting.
template <typename T> QString widgetName(T ProjectSettings::*field)
{
    return QLatin1String(settingKey(field).widget);
}

// The objectName of the label beside the field's widget.
template <typename T> QString labelName(T ProjectSettings::*field)
{
    return QLatin1String(settingKey(field).label);
}

// The help entry of the setting widget or label named `objectName` (an option button included), or -1
// when no setting is shown by that name or it has none.
int settingHelpEntry(const QString &objectName);

// The text a field is stored as.
QString storedText(const ProjectSettings &settings, const SettingKey &key);

// Puts the stored text into the field. Text that is no valid value of the field's form (a flag
// of 2, a choice without its option, a colour that is no number) leaves the field as it is, so
// that a damaged file falls back to the value the field held before.
void applyStoredText(ProjectSettings &settings, const SettingKey &key, const QString &text);

} // namespace vtm
