// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a whole folder to the picture list, from the menu; a dropped folder takes the same road
// through the picture adder.
#include "project/startfolders.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/filedialog.h"

namespace vtm {

void PictureListPanel::chooseFolder(FolderDialog &dialog)
{
    if (m_adder->running() || (m_project && m_project->GenerationRunning))
        return;
    dialog.Caption = QStringLiteral("Ordner hinzufügen");
    dialog.DefaultPath = pictureDialogFolder();
    const QString folder =
        dialog.BrowseForFolder(window(), QStringLiteral("Wählen Sie den Ordner, dessen Bilder Sie der Liste "
                                                        "hinzufügen möchten:"));
    if (folder.isEmpty())
        return;
    rememberPictureFolder(folder);
    dropFiles({folder});
}

} // namespace vtm
