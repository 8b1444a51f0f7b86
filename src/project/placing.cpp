// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/placing.h"

#include "project/numbertext.h"
#include "project/programfolder.h"
#include "project/projectfile.h"
#include "project/settingkeys.h"

#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace vtm {

namespace {

using B = SettingsRules::Box;
using G = SettingsRules::Group;

// Replays stored settings into the rules object that placeSettings owns, so the rules react as
// they would during a window load.
class Placer {
public:
    Placer(const ProjectSettings &values, SettingsRules &rules) : m_values(values), m_rules(rules) {}

    // All boxes of one step neutral first, then their values in order: each box's rule runs even
    // where the value stays the same.
    void boxes(std::initializer_list<B> step)
    {
        for (B b : step)
            m_rules.setBox(b, 2);
        // Any stored value other than 0 checks the box, so 5 places as 1.
        for (B b : step)
            m_rules.setBox(b, m_values.*SettingsRules::field(b) != 0 ? 1 : 0);
    }

    void option(G group)
    {
        int index = m_values.*SettingsRules::field(group);
        // An index outside the key's option range, such as -1 or the option count itself, places
        // option 0.
        if (index < 0 || index >= settingKey(SettingsRules::field(group)).options)
            index = 0;
        m_rules.chooseOption(group, index);
    }

private:
    const ProjectSettings &m_values;
    SettingsRules &m_rules;
};

} // namespace

QStringList designNames(const QString &programFolder)
{
    const QDir folder(designFolder(programFolder));
    QStringList names;
    // Only files ending in .vtmdesign count, sorted by name without case; completeBaseName drops
    // only the last suffix, so "a.b.vtmdesign" lists as "a.b".
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.vtmdesign")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << file.completeBaseName();
    return names;
}

bool designExists(const QString &programFolder, const QString &name)
{
    // An empty name or one with a separator is refused, so no path outside the design folder is
    // built.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    return QFileInfo(designPath(programFolder, name)).isFile();
}

PlacedSettings placeSettings(const ProjectSettings &values, const QString &programFolder,
                             const QString &previousTemplate, SettingsRules rules)
{
    // Loading counts as unfinished for the whole replay and is set back only after takeEffects.
    rules.setLoadingFinished(false);
    Placer place(values, rules);
    // The order of these steps decides the result wherever one box's rule changes another, so
    // moving a step changes the final values.
    place.boxes({B::Relativity});
    place.boxes({B::RelativityH2B});
    place.option(G::Size);
    place.boxes({B::ORelativity});
    place.boxes({B::ConvertOPics});
    place.boxes({B::MetaRef});
    // These boxes are one step: all go neutral together before any takes its value.
    place.boxes(
        {B::NewWin, B::UseJS, B::ToolTips, B::ShowFileName0, B::ShowFileName1, B::PicInSite, B::LinkPics});
    place.boxes({B::LinkWeb});
    place.option(G::GFXConverter);
    place.boxes({B::Border});
    place.boxes({B::BtnPrev, B::BtnNext, B::BtnIdx});
    place.option(G::Language);
    place.option(G::BG);
    place.option(G::Pattern);
    place.boxes({B::PicsOwnFolder, B::GenThumbnails});
    place.boxes({B::ThumbsOnly});
    rules.takeEffects(); // nothing is marked modified and no dialog opens while placing
    rules.setLoadingFinished(true);

    // The settings start as the values given; the boxes and options the rules ended with then
    // overwrite their fields.
    PlacedSettings placed{values, rules};
    ProjectSettings &s = placed.settings;
    for (int b = 0; b < int(B::Count); ++b)
        s.*SettingsRules::field(B(b)) = rules.box(B(b));
    for (int g = 0; g < int(G::Count); ++g)
        s.*SettingsRules::field(G(g)) = rules.option(G(g));
    // Each key is then fitted to its form: a flag of 7 becomes 1, a choice past its options
    // becomes 0, and quality and count values are clamped to their bounds.
    for (const SettingKey &key : settingKeys()) {
        if (key.form == ValueForm::NumberText && !key.keptAsStored)
            s.*key.text = placedNumberText(s.*key.text, key.maxLength);
        else if (key.form == ValueForm::Flag)
            s.*key.number = s.*key.number != 0 ? 1 : 0;
        else if (key.form == ValueForm::Choice && (s.*key.number < 0 || s.*key.number >= key.options))
            s.*key.number = 0;
        else if (key.form == ValueForm::Quality || key.form == ValueForm::Count)
            s.*key.number = qBound(key.minimum, s.*key.number, key.maximum);
    }
    if (s.txtIrfanView.isEmpty())
        s.txtIrfanView = oldConverterPlaceIfPresent();
    // The fallback may itself be empty when no template was chosen before.
    if (!designExists(programFolder, s.cboPattern))
        s.cboPattern = previousTemplate;
    return placed;
}

void placeProject(Project &project, const QString &programFolder, const QString &previousTemplate)
{
    // Placing starts from fresh rules here, and only the settings are kept.
    project.Settings = placeSettings(project.Settings, programFolder, previousTemplate).settings;
}

Project loadPlacedProjectFile(const QString &path, const QString &programFolder, QString *errorText)
{
    // The first design name, or "" when the folder has none, serves as the template fallback for
    // both loading and placing.
    const QString justStarted = designNames(programFolder).value(0);
    Project project = loadProjectFile(path, programFolder, justStarted, errorText);
    placeProject(project, programFolder, justStarted);
    return project;
}

} // namespace vtm
