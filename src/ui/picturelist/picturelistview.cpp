// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturelistview.h"

#include "ui/picturelist/iconloader.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistmodel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

namespace vtm {

PictureListView::PictureListView(PictureListModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_icons(new IconLoader(this)), m_dropsAllowed([] { return true; })
{
    setObjectName(QStringLiteral("lstGFX"));
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragDropMode(QAbstractItemView::NoDragDrop); // rows are moved by the menu and keys
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    m_model->setIcons(m_icons);
    setUniformItemSizes(true); // thousands of rows lay out at once
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PictureListView::showIcons);
}

// Icons only for the rows in sight: asking for all of them would keep the worker busy with rows
// the user has scrolled past.
void PictureListView::showIcons()
{
    const bool icons = m_model->showsIcons();
    const QSize size = icons ? QSize(IconLoader::kIconSize, IconLoader::kIconSize) : QSize();
    if (iconSize() != size)
        setIconSize(size);
    const int rows = m_model->rowCount();
    if (!icons || rows == 0)
        return;
    m_icons->dropWaiting();
    const QRect sight = viewport()->rect();
    const int first = std::max(0, indexAt(sight.topLeft()).row());
    int last = indexAt(sight.bottomLeft()).row();
    if (last < 0)
        last = rows - 1;
    // The model shows those made already; the others reach their rows as they are made.
    for (int row = first; row <= last; ++row)
        m_icons->icon(m_model->entry(row).fullPath());
}

QStringList PictureListView::droppablePaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    bool anyPicture = false;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        paths << url.toLocalFile();
        anyPicture = anyPicture || PictureAdder::looksAddable(paths.last());
    }
    return anyPicture ? paths : QStringList();
}

void PictureListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        Q_EMIT deletePressed();
    else if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3)
        Q_EMIT movePressed(event->key() == Qt::Key_F2);
    else
        return QListView::keyPressEvent(event);
    viewport()->update();
    event->accept();
}

// A right click opens the menu over the rows as they are; it never changes the selection.
void PictureListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        QListView::mousePressEvent(event);
}

void PictureListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        QListView::mouseDoubleClickEvent(event);
}

bool PictureListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &PictureListView::showIcons, Qt::QueuedConnection);
    return QListView::viewportEvent(event);
}

void PictureListView::acceptDrag(QDropEvent *event)
{
    if (m_dropsAllowed() && !droppablePaths(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PictureListView::dragEnterEvent(QDragEnterEvent *event)
{
    acceptDrag(event);
}

void PictureListView::dragMoveEvent(QDragMoveEvent *event)
{
    acceptDrag(event);
}

void PictureListView::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppablePaths(event->mimeData());
    if (!paths.isEmpty() && m_dropsAllowed()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        Q_EMIT filesDropped(paths);
    }
}

} // namespace vtm
