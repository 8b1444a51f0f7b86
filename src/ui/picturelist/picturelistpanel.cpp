// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturelistpanel.h"

#include "imaging/picturetypes.h"
#include "imaging/sizes.h"
#include "project/settingkeys.h"
#include "project/startfolders.h"
#include "ui/picturelist/iconloader.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/previewloader.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/messageprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

namespace {

// Runs `body` with `LoadingFinished` false and restores the previous value afterwards.
template <typename F> void withLoadingPaused(Project *project, F body)
{
    const bool previous = project->LoadingFinished;
    project->LoadingFinished = false;
    body();
    project->LoadingFinished = previous;
}

} // namespace

PictureListPanel::PictureListPanel(QWidget *parent) : QWidget(parent), m_beep(&vtm::beep)
{
    m_heading = new QLabel(QStringLiteral("Wählen Sie hier die Grafiken, die Sie verwenden möchten:"), this);
    m_heading->setObjectName(QStringLiteral("lblChoose(1)"));

    m_list = new QListView(this);
    m_model = new PictureListModel(this);
    m_list->setModel(m_model);
    m_list->setObjectName(QStringLiteral("lstGFX"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop); // rows are moved by the menu and keys
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    m_cmdDir = new QPushButton(QStringLiteral("Auswählen..."), this);
    m_cmdDir->setObjectName(QStringLiteral("cmdDir"));
    m_captionsOnAdd = new QCheckBox(QStringLiteral("Titel und Zusatz aus Metadaten übernehmen"), this);
    m_captionsOnAdd->setObjectName(QStringLiteral("chkCaptionsOnAdd"));
    m_chkGFX = new QCheckBox(QStringLiteral("Nur Dateinamen anzeigen"), this);
    m_chkGFX->setObjectName(widgetName(&ProjectSettings::chkGFX));
    m_count = new QLabel(QStringLiteral("0 Grafiken ausgewählt."), this);
    m_count->setObjectName(QStringLiteral("lblCountPics"));
    m_count->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_count->setMargin(2); // the text keeps clear of the frame at every size
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_titleLabel = new QLabel(QStringLiteral("Titel:"), this);
    m_titleLabel->setObjectName(QStringLiteral("lblChoose(0)"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("txtPicProp(0)"));
    m_titleLabel->setBuddy(m_title);
    m_descLabel = new QLabel(QStringLiteral("Zusatz:"), this);
    m_descLabel->setObjectName(QStringLiteral("lblChoose(16)"));
    m_desc = new QPlainTextEdit(this);
    m_desc->setObjectName(QStringLiteral("txtPicProp(1)"));
    m_desc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_desc->setTabChangesFocus(true);
    // The list and the description take the room the other tabs leave; they never set the
    // window's height themselves.
    m_desc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_desc->setMinimumHeight(60);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_list->setMinimumHeight(120);
    m_descLabel->setBuddy(m_desc);
    m_title->installEventFilter(this);
    m_desc->installEventFilter(this);

    m_previewBox = new QFrame(this);
    m_previewBox->setObjectName(QStringLiteral("picPreview"));
    m_previewBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_previewBox->setFixedSize(kPreviewBoxSize);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("imgPreview"));
    m_preview->setScaledContents(true);
    m_preview->setGeometry(0, 0, 0, 0);
    m_loader = new PreviewLoader(this);
    m_icons = new IconLoader(this);
    m_adder = new PictureAdder(this);
    m_model->setIcons(m_icons);
    m_list->setUniformItemSizes(true); // thousands of rows lay out at once
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PictureListPanel::showIcons);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdDir);
    buttons->addWidget(m_chkGFX);
    buttons->addStretch();
    auto *adding = new QHBoxLayout;
    adding->addWidget(m_captionsOnAdd);
    adding->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(m_heading);
    left->addWidget(m_list, 1);
    left->addLayout(buttons);
    left->addLayout(adding);
    left->addWidget(m_count);
    auto *right = new QVBoxLayout;
    right->addWidget(m_titleLabel);
    right->addWidget(m_title);
    right->addWidget(m_descLabel);
    right->addWidget(m_desc, 1);
    right->addWidget(m_previewBox);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ml"));
    auto addEntry = [this](const char *name, const QString &caption, auto slot) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_delSel =
        addEntry("ml_DelSel", QStringLiteral("Markierte Einträge löschen"), [this] { deleteEntries(false); });
    m_delAll =
        addEntry("ml_DelAll", QStringLiteral("Alle Einträge löschen"), [this] { deleteEntries(true); });
    m_menu->addSeparator();
    m_up = addEntry("ml_Up", QStringLiteral("Nach oben verschieben"), [this] { moveUp(); });
    m_down = addEntry("ml_Down", QStringLiteral("Nach unten verschieben"), [this] { moveDown(); });
    m_start = addEntry("ml_Start", QStringLiteral("An Anfang verschieben"), [this] { moveToTop(); });
    m_end = addEntry("ml_End", QStringLiteral("An Ende verschieben"), [this] { moveToBottom(); });
    m_menu->addSeparator();
    m_captions = addEntry("ml_Captions", QStringLiteral("Titel und Zusatz aus Metadaten übernehmen"),
                          [this] { takeCaptions(); });
    m_sortDate = addEntry("ml_SortDate", QStringLiteral("Nach Aufnahmedatum sortieren"),
                          [this] { sortByCaptureDate(); });
    // Shown for orientation only: the keys are handled by the list itself.
    m_up->setShortcut(Qt::Key_F2);
    m_up->setShortcutContext(Qt::WidgetShortcut);
    m_down->setShortcut(Qt::Key_F3);
    m_down->setShortcutContext(Qt::WidgetShortcut);

    // The rows put back by an undo or a redo: no row is selected, the count and icons follow.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_sortedFrom.clear();
        clearFields();
        clearPreview();
        showIcons();
        updateCount();
        setFieldsEnabled(false);
    });
    connect(m_cmdDir, &QPushButton::clicked, this, &PictureListPanel::choosePictures);
    connect(m_chkGFX, &QCheckBox::clicked, this, &PictureListPanel::onChkGFXClicked);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quietSelection)
            selectionChanged();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_title, &QLineEdit::textEdited, this, [this] { fieldEdited(0); });
    connect(m_desc, &QPlainTextEdit::textChanged, this, [this] { fieldEdited(1); });
    connect(m_loader, &PreviewLoader::loaded, this, [this](const QImage &image) {
        m_preview->setGeometry(0, 0, image.width(), image.height());
        m_preview->setPixmap(QPixmap::fromImage(image));
        m_preview->show();
        Q_EMIT previewFinished(true);
    });
    connect(m_loader, &PreviewLoader::failed, this, [this] { Q_EMIT previewFinished(false); });
    connect(m_adder, &PictureAdder::finished, this, [this](const QStringList &paths, int skipped) {
        addingEnded();
        addFiles(paths);
        if (skipped == 1)
            Q_EMIT note(QStringLiteral("Eine der abgelegten Dateien ist kein lesbares Bild; sie wurde nicht "
                                       "hinzugefügt."));
        else if (skipped > 1)
            Q_EMIT note(
                QStringLiteral("%1 der abgelegten Dateien sind keine lesbaren Bilder; sie wurden nicht "
                               "hinzugefügt.")
                    .arg(QLocale().toString(skipped)));
    });
    connect(m_adder, &PictureAdder::cancelled, this, &PictureListPanel::addingEnded);

    m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
    m_prompter = m_ownPrompter.get();
    setFieldsEnabled(false);
}

PictureListPanel::~PictureListPanel() = default;

void PictureListPanel::setDocument(ProjectDocument *document)
{
    m_project = &document->project();
    m_model->setDocument(document);
}

void PictureListPanel::setBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

// Icons only for the rows in sight: asking for all of them would keep the worker busy with rows
// the user has scrolled past.
void PictureListPanel::showIcons()
{
    const bool icons = m_project && !m_project->Settings.chkGFX;
    const QSize size = icons ? QSize(IconLoader::kIconSize, IconLoader::kIconSize) : QSize();
    if (m_list->iconSize() != size)
        m_list->setIconSize(size);
    const int rows = m_model->rowCount();
    if (!icons || rows == 0)
        return;
    m_icons->dropWaiting();
    const QRect sight = m_list->viewport()->rect();
    const int first = std::max(0, m_list->indexAt(sight.topLeft()).row());
    int last = m_list->indexAt(sight.bottomLeft()).row();
    if (last < 0)
        last = rows - 1;
    // The model shows those made already; the others reach their rows as they are made.
    for (int row = first; row <= last; ++row)
        m_icons->icon(m_model->entry(row).fullPath());
}

void PictureListPanel::updateCount()
{
    m_count->setText(QString::number(m_model->rowCount()) + QStringLiteral(" Grafiken ausgewählt."));
}

void PictureListPanel::setFieldsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_titleLabel), static_cast<QWidget *>(m_title),
                       static_cast<QWidget *>(m_descLabel), static_cast<QWidget *>(m_desc)})
        w->setEnabled(enabled);
    // Disabled fields take the button face, as the labels beside them show.
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_desc)}) {
        QPalette palette = field->palette();
        const QColor base = enabled ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Disabled, QPalette::Base, base);
        field->setPalette(palette);
    }
}

void PictureListPanel::clearFields()
{
    m_systemWrite = true;
    m_title->clear();
    m_desc->clear();
    m_systemWrite = false;
}

void PictureListPanel::clearPreview()
{
    m_loader->cancel();
    m_preview->clear();
    m_preview->hide();
}

void PictureListPanel::placeValues(int chkGFX, const QList<PictureEntry> &pictures)
{
    m_adder->cancel(); // its files were meant for the project that goes
    m_project->Settings.chkGFX = chkGFX ? 1 : 0;
    m_chkGFX->setChecked(chkGFX);
    m_sortedFrom.clear();
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        m_model->reset(pictures);
    }
    clearFields();
    clearPreview();
    showIcons();
    updateCount();
    setFieldsEnabled(false);
}

void PictureListPanel::choosePictures()
{
    FileDialog &dialog = *m_fileDialog;
    dialog.Filter = FileDialog::pictureFilter();
    dialog.InitDir = pictureDialogFolder();
    dialog.FileName.clear();
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.Flag_AllowMultiselect = true;
    dialog.ShowOpen(window());
    // A cancel keeps the previous results, so only a fresh choice counts; it leaves the folder
    // the next dialog opens in as it was.
    if (dialog.MultiSelect) {
        rememberPictureFolder(dialog.FilePath);
        addPictures(dialog.FilePath, dialog.FileList);
    } else if (!dialog.FileTitle.isEmpty() && !dialog.FileName.isEmpty()) {
        rememberPictureFolder(dialog.FilePath);
        addPictures(dialog.FilePath, {dialog.FileTitle});
    }
}

void PictureListPanel::addPictures(const QString &folder, const QStringList &names)
{
    QList<PictureEntry> entries;
    entries.reserve(names.size());
    for (const QString &name : names)
        entries << newPictureEntry(folder, name);
    appendEntries(entries);
}

void PictureListPanel::addFiles(const QStringList &paths)
{
    QList<PictureEntry> entries;
    entries.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QString folder = info.absolutePath();
        if (folder == QLatin1String("/"))
            folder.clear();
        entries << newPictureEntry(folder, info.fileName());
    }
    appendEntries(entries);
}

void PictureListPanel::dropFiles(const QStringList &paths)
{
    if (m_adder->running())
        return;
    m_cmdDir->setEnabled(false); // one add at a time keeps the rows in the order they were chosen
    m_adder->start(paths);
}

void PictureListPanel::addingEnded()
{
    m_cmdDir->setEnabled(true);
}

// Thousands of rows go in with one insertion and one pass over the icons.
void PictureListPanel::appendEntries(const QList<PictureEntry> &entries)
{
    if (entries.isEmpty())
        return;
    m_sortedFrom.clear();
    QList<int> added;
    const int first = m_model->rowCount();
    for (int row = first; row < first + int(entries.size()); ++row)
        added << row;
    m_model->append(entries);
    showIcons();
    if (m_list->selectionModel()->selectedRows().size() != 1)
        setFieldsEnabled(false);
    updateCount();
    if (m_captionsOnAdd->isChecked())
        takeCaptionsOf(added);
}

QList<bool> PictureListPanel::selectedRows() const
{
    QList<bool> selected(m_model->rowCount(), false);
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        selected[index.row()] = true;
    return selected;
}

void PictureListPanel::applySelection(const QList<bool> &selected, int current)
{
    QItemSelection selection;
    for (int row = 0; row < selected.size(); ++row) {
        if (!selected[row])
            continue;
        const int first = row;
        while (row + 1 < selected.size() && selected[row + 1])
            ++row;
        selection.select(m_model->index(first), m_model->index(row));
    }
    if (current >= 0 && current < m_model->rowCount())
        m_list->selectionModel()->setCurrentIndex(m_model->index(current), QItemSelectionModel::NoUpdate);
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int PictureListPanel::currentRow() const
{
    return m_list->currentIndex().row();
}

void PictureListPanel::deleteEntries(bool all)
{
    m_sortedFrom.clear();
    const QList<bool> flagged = all ? QList<bool>(m_model->rowCount(), true) : selectedRows();
    const int topmost = int(flagged.indexOf(true));
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        m_model->remove(flagged);
        if (m_model->rowCount() > 0) {
            const int row = topmost <= 0 ? 0 : topmost - 1;
            QList<bool> only(m_model->rowCount(), false);
            only[row] = true;
            applySelection(only, row);
        }
    }
    showIcons();
    clearFields();
    clearPreview();
    updateCount();
    if (m_model->rowCount() == 0)
        setFieldsEnabled(false);
    selectionChanged();
}

// The rows are moved and selected once at the end, however many places they travel.
void PictureListPanel::move(PictureListModel::Move how)
{
    m_sortedFrom.clear();
    PictureListModel::Moved moved;
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        moved = m_model->move(how, selectedRows(), currentRow());
        if (moved.rowsMoved)
            applySelection(moved.selected, moved.current);
    }
    for (int i = 0; i < moved.beeps; ++i)
        m_beep();
    if (!moved.rowsMoved)
        return;
    selectionChanged();
    showIcons();
}

void PictureListPanel::moveUp()
{
    move(PictureListModel::Move::Up);
}

void PictureListPanel::moveDown()
{
    move(PictureListModel::Move::Down);
}

void PictureListPanel::moveToTop()
{
    move(PictureListModel::Move::ToTop);
}

void PictureListPanel::moveToBottom()
{
    move(PictureListModel::Move::ToBottom);
}

void PictureListPanel::selectionChanged()
{
    if (!m_project || !m_project->LoadingFinished)
        return;
    const QList<QModelIndex> rows = m_list->selectionModel()->selectedRows();
    if (rows.size() == 1) {
        const PictureEntry &entry = m_model->entry(rows.first().row());
        setFieldsEnabled(true);
        m_systemWrite = true;
        m_title->setText(entry.FileTitle);
        QString desc = entry.FileDesc;
        desc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_desc->setPlainText(desc);
        m_systemWrite = false;
        m_loader->request(entry.fullPath());
    } else {
        setFieldsEnabled(false);
        clearFields();
        clearPreview();
    }
}

void PictureListPanel::fieldEdited(int field)
{
    if (m_systemWrite || !m_project || !m_project->LoadingFinished)
        return;
    const QList<QModelIndex> rows = m_list->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    const int row = rows.first().row();
    PictureEntry entry = m_model->entry(row);
    if (field == 0) {
        entry.FileTitle = m_title->text();
    } else {
        QString desc = m_desc->toPlainText();
        desc.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        entry.FileDesc = desc;
    }
    m_model->setEntry(row, entry);
}

void PictureListPanel::onChkGFXClicked()
{
    m_model->setFileNamesOnly(m_chkGFX->isChecked());
    showIcons();
}

void PictureListPanel::updateContextMenu()
{
    const QList<bool> selected = selectedRows();
    const int rows = selected.size();
    const bool any = selected.contains(true);
    m_delAll->setEnabled(rows > 0);
    m_delSel->setEnabled(any);
    m_up->setEnabled(any && !selected.first());
    m_start->setEnabled(any && !selected.first());
    m_down->setEnabled(any && !selected.last());
    m_end->setEnabled(any && !selected.last());
    m_captions->setEnabled(rows > 0);
    m_sortDate->setEnabled(rows > 1);
}

void PictureListPanel::showContextMenu(const QPoint &globalPos)
{
    updateContextMenu();
    m_menu->popup(globalPos);
}

// The local files of a drag, all of them, so that the note after the add counts those that are
// no pictures; empty when none looks like a picture.
QStringList PictureListPanel::droppablePaths(const QMimeData *mime)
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

bool PictureListPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_project)
        return QWidget::eventFilter(watched, event);
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        bool handled = true;
        if (key->key() == Qt::Key_Delete)
            deleteEntries(false);
        else if (key->key() == Qt::Key_F2)
            withLoadingPaused(m_project, [this] { moveUp(); });
        else if (key->key() == Qt::Key_F3)
            withLoadingPaused(m_project, [this] { moveDown(); });
        else if (key->matches(QKeySequence::Undo))
            handled = undoSort();
        else
            handled = false;
        if (handled) {
            m_list->viewport()->update();
            return true;
        }
    }
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &PictureListPanel::showIcons, Qt::QueuedConnection);
        // A right click opens the menu over the rows as they are; it never changes the selection.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (!m_adder->running() && !droppablePaths(drag->mimeData()).isEmpty()) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList paths = droppablePaths(drop->mimeData());
            if (!paths.isEmpty() && !m_project->GenerationRunning && !m_adder->running()) {
                dropFiles(paths);
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            }
            return true;
        }
    }
    if ((watched == m_title || watched == m_desc) && event->type() == QEvent::FocusIn) {
        // Selecting on the next turn, so that the click that brought the focus keeps it.
        QMetaObject::invokeMethod(
            this,
            [this, watched] {
                if (watched == m_title)
                    m_title->selectAll();
                else
                    m_desc->selectAll();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vtm
