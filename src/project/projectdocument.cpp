// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/projectdocument.h"

namespace vtm {

void ProjectDocument::markEdited()
{
    if (m_project.LoadingFinished)
        markModified();
}

void ProjectDocument::markModified()
{
    const bool was = m_project.Modified;
    m_project.Modified = true;
    Q_EMIT changed();
    if (!was)
        Q_EMIT modifiedChanged(true);
}

void ProjectDocument::markSaved()
{
    const bool was = m_project.Modified;
    m_project.Modified = false;
    if (was)
        Q_EMIT modifiedChanged(false);
}

} // namespace vtm
