// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <functional>

class QMimeData;

namespace vtm {

class IconLoader;
class PictureListModel;

// The rows of the picture list `lstGFX`: extended selection, the keys Delete, F2 and F3, files
// dropped from a file manager, and the icons of the rows in sight. What a key or a drop means is
// the panel's business; the view only says that it happened.
class PictureListView : public QListView {
    Q_OBJECT
public:
    explicit PictureListView(PictureListModel *model, QWidget *parent = nullptr);

    IconLoader *icons() const { return m_icons; }
    // Asks for the icons of the rows in sight, or takes the icons away under "Nur Dateinamen
    // anzeigen".
    void showIcons();
    // Whether dropped files are taken now (not while files are being added or a gallery is made).
    void setDropsAllowed(std::function<bool()> allowed) { m_dropsAllowed = std::move(allowed); }

    // The local files of a drag, all of them, so that the note after the add counts those that
    // are no pictures; empty when none looks like a picture.
    static QStringList droppablePaths(const QMimeData *mime);

Q_SIGNALS:
    void deletePressed();
    void movePressed(bool up); // F2 up, F3 down
    void filesDropped(const QStringList &paths);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void acceptDrag(QDropEvent *event);

    PictureListModel *m_model;
    IconLoader *m_icons;
    std::function<bool()> m_dropsAllowed;
};

} // namespace vtm
