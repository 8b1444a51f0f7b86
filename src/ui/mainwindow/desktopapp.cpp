// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/desktopapp.h"

#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/mainwindow/recentprojectsmenu.h"
#include "ui/picturelist/picturelisthistory.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vtm {

namespace {

// "&Bearbeiten": undo and redo over every change of the picture list, and adding a folder.
void connectEditMenu(MainWindow &window, DesktopParts &parts)
{
    // The history is built on the panel's model and parented to the panel, so it is destroyed with
    // the panel. Each applied undo or redo is passed to the panel's showRestored.
    parts.history = new PictureListHistory(*parts.pictures->model(), parts.pictures);
    QObject::connect(parts.history, &PictureListHistory::applied, parts.pictures,
                     &PictureListPanel::showRestored);
    QMenu *menu = window.editMenu();
    menu->addAction(parts.history->createUndoAction(menu));
    menu->addAction(parts.history->createRedoAction(menu));
    menu->addSeparator();
    QAction *folder = menu->addAction(QStringLiteral("&Ordner hinzufügen..."));
    folder->setObjectName(QStringLiteral("ml_AddFolder"));
    // The panel pointer is captured by value because parts refers to the caller's local. The
    // action first switches to tab 0, so the list is visible, and then opens the folder chooser.
    QObject::connect(folder, &QAction::triggered, parts.pictures, [&window, pictures = parts.pictures] {
        window.tabs()->setCurrentIndex(0);
        pictures->chooseFolder(window.folderDialog());
    });
}

// The preview grows with the window. Its room is what the window has beyond what its content
// asked for when first laid out, so at that size the tab looks as it always did.
class PreviewRoom : public QObject {
public:
    PreviewRoom(MainWindow &window, PictureListPanel &pictures)
        : QObject(&pictures), m_window(window), m_pictures(pictures)
    {
        // Watches the window's resizes. Being parented to the panel, the filter lives as long as
        // the panel does.
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Resize) {
            // The size hint is taken once, at the first resize, and then kept. With a hint of
            // 800x600 and a window of 1000x700, the preview gets 200x100 of room. A window smaller
            // than the hint gives negative values.
            if (!m_content.isValid())
                m_content = m_window.sizeHint();
            m_pictures.setPreviewRoom(m_window.size() - m_content);
        }
        // The base filter lets the event through, so the window still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    MainWindow &m_window;
    PictureListPanel &m_pictures;
    QSize m_content;
};

} // namespace

DesktopParts assembleMainWindow(MainWindow &window)
{
    DesktopParts parts;
    QWidget *tab = window.pictureTab();
    // Reuses a layout the tab already has; otherwise it creates a vertical one.
    auto *layout = tab->layout() ? tab->layout() : new QVBoxLayout(tab);
    parts.pictures = new PictureListPanel(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parts.pictures);
    parts.pictures->setDocument(&window.document());
    parts.pictures->setFileDialog(&window.fileDialog());
    // The prompter is fetched through the window on each use, not stored, so the panel follows
    // whatever the window returns at that time.
    parts.pictures->followPrompter([&window]() -> Prompter & { return window.prompter(); });
    // parts is copied into the lambda because the local is returned from this function; only its
    // pointers are used.
    QObject::connect(&window, &MainWindow::pictureListApplied, parts.pictures, [&window, parts] {
        parts.pictures->placeValues(window.project().Settings.chkGFX, window.project().Pictures);
    });
    QObject::connect(parts.pictures, &PictureListPanel::note, &window, &MainWindow::showNote);
    connectEditMenu(window, parts);
    // Not kept in parts: its parent, the panel, owns it.
    new PreviewRoom(window, *parts.pictures);

    parts.lifecycle = new ProjectLifecycle(window);
    parts.generation = new GenerationController(window);
    // The recent-projects menu takes the lifecycle, so the lifecycle must be built first.
    parts.recent = new RecentProjectsMenu(window, *parts.lifecycle);
    return parts;
}

} // namespace vtm
