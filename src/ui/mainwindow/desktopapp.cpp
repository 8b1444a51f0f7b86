#include "ui/mainwindow/desktopapp.h"

#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/mainwindow/recentprojectsmenu.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QVBoxLayout>

namespace vtm {

DesktopParts assembleMainWindow(MainWindow &window)
{
    DesktopParts parts;
    QWidget *tab = window.pictureTab();
    auto *layout = tab->layout() ? tab->layout() : new QVBoxLayout(tab);
    parts.pictures = new PictureListPanel(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parts.pictures);
    parts.pictures->setDocument(&window.document());
    parts.pictures->setFileDialog(&window.fileDialog());
    QObject::connect(&window, &MainWindow::pictureListApplied, parts.pictures, [&window, parts] {
        parts.pictures->placeValues(window.project().Settings.chkGFX, window.project().Pictures);
    });
    QObject::connect(parts.pictures, &PictureListPanel::note, &window, &MainWindow::showNote);

    parts.lifecycle = new ProjectLifecycle(window);
    parts.generation = new GenerationController(window);
    parts.recent = new RecentProjectsMenu(window, *parts.lifecycle);
    return parts;
}

} // namespace vtm
