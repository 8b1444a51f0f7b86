// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/projectdocument.h"

namespace vtm {

void ProjectDocument::markEdited()
{
    // Edits made while a project is being placed, with LoadingFinished false, are ignored.
    if (m_project.LoadingFinished)
        markModified();
}

void ProjectDocument::markModified()
{
    const bool was = m_project.Modified;
    m_project.Modified = true;
    // changed fires on every call, modifiedChanged only when the project goes from unmodified to
    // modified.
    Q_EMIT changed();
    if (!was)
        Q_EMIT modifiedChanged(true);
}

void ProjectDocument::markSaved()
{
    const bool was = m_project.Modified;
    m_project.Modified = false;
    // Saving emits no changed signal, and modifiedChanged only when there were unsaved changes.
    if (was)
        Q_EMIT modifiedChanged(false);
}

void ProjectDocument::setTypedColour(int ProjectSettings::*field, const QString &text)
{
    // A linear search on the member pointer; setting a field again replaces its text, so each
    // field has at most one entry.
    for (auto &[typedField, typed] : m_typedColours)
        if (typedField == field) {
            typed = text;
            return;
        }
    m_typedColours.append({field, text});
}

std::optional<QString> ProjectDocument::typedColour(int ProjectSettings::*field) const
{
    for (const auto &[typedField, typed] : m_typedColours)
        if (typedField == field)
            return typed;
    return std::nullopt;
}

} // namespace vtm
