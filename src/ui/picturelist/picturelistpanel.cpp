// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturelistpanel.h"

#include "project/settingkeys.h"
#include "project/startfolders.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturedetails.h"
#include "ui/picturelist/picturelisthistory.h"
#include "ui/picturelist/picturelistview.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/messageprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

// The beep starts as vtm::beep until setBeep replaces it. The constructor builds the widgets, the
// layout, the context menu and every connection, and ends with a prompter of the panel's own.
PictureListPanel::PictureListPanel(QWidget *parent) : QWidget(parent), m_beep(&vtm::beep)
{
    m_heading = new QLabel(QStringLiteral("Wählen Sie hier die Grafiken, die Sie verwenden möchten:"), this);
    m_heading->setObjectName(QStringLiteral("lblChoose(1)"));

    // The model comes before the view because the view is built on it.
    m_model = new PictureListModel(this);
    m_list = new PictureListView(m_model, this);
    // The list takes the room the other tabs leave; it never sets the window's height itself.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // With the vertical size hint ignored, this floor is what keeps a few rows visible when the
    // other tabs take the room.
    m_list->setMinimumHeight(120);
    m_details = new PictureDetails(this);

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
    m_adder = new PictureAdder(this);
    m_reader = new MetadataReader(this);
    // The check runs at each drop, so it sees the adder and the generation as they are at that
    // moment, not as they were when the panel was built.
    m_list->setDropsAllowed(
        [this] { return !m_adder->running() && !(m_project && m_project->GenerationRunning); });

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
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_details);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ml"));
    // Each entry goes into the context menu under a fixed object name and is connected with the
    // panel as context. The action is returned so that updateContextMenu can enable it later.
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
    // A widget shortcut on an action that lives in the menu only fires while the menu has focus.
    // In the list, F2 and F3 reach the panel through movePressed instead.
    m_up->setShortcutContext(Qt::WidgetShortcut);
    m_down->setShortcut(Qt::Key_F3);
    m_down->setShortcutContext(Qt::WidgetShortcut);

    // A reset drops the view's selection, so the rows selected before it are kept in ascending
    // order. showRestored hands them to rowsTouched after an undo or a redo.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_selectedBeforeReset.clear();
        for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
            m_selectedBeforeReset << index.row();
        std::sort(m_selectedBeforeReset.begin(), m_selectedBeforeReset.end());
    });
    // New rows, loaded or put back by an undo or a redo: nothing selected, the count and icons follow.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_details->showNothing();
        m_list->showIcons();
        updateCount();
    });
    connect(m_cmdDir, &QPushButton::clicked, this, &PictureListPanel::choosePictures);
    connect(m_chkGFX, &QCheckBox::clicked, this, &PictureListPanel::onChkGFXClicked);
    // While m_quietSelection is set, the intermediate selections of a move, removal or reset are
    // ignored. The caller runs selectionChanged once when the rows have settled.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quietSelection)
            selectionChanged();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(m_list->viewport()->mapToGlobal(pos)); });
    // Without a project there are no rows to delete, so the key does nothing.
    connect(m_list, &PictureListView::deletePressed, this, [this] {
        if (m_project)
            deleteEntries(false);
    });
    // A move by key leaves `Modified` as it was and runs no selection rule while the rows move.
    connect(m_list, &PictureListView::movePressed, this, [this](bool up) {
        if (!m_project)
            return;
        // The rollback puts back whatever LoadingFinished held before, even false, when the lambda
        // returns.
        const QScopedValueRollback paused(m_project->LoadingFinished, false);
        up ? moveUp() : moveDown();
    });
    connect(m_list, &PictureListView::filesDropped, this, &PictureListPanel::dropFiles);
    connect(m_details, &PictureDetails::titleEdited, this, &PictureListPanel::titleEdited);
    connect(m_details, &PictureDetails::descriptionEdited, this, &PictureListPanel::descriptionEdited);
    connect(m_details, &PictureDetails::previewFinished, this, &PictureListPanel::previewFinished);
    connect(m_reader, &MetadataReader::finished, this, &PictureListPanel::metadataRead);
    // The button comes back first, then the accepted paths are appended in the adder's order. A
    // single skipped file gets its own wording, and larger counts are written in the locale's
    // digits.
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

    // The panel owns this prompter; m_prompter points at it until setPrompter picks another, and a
    // null prompter there returns to it.
    m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
    m_prompter = m_ownPrompter.get();
    // Nothing is selected yet, so the title and description fields cannot be edited.
    m_details->setFieldsEnabled(false);
}

PictureListPanel::~PictureListPanel() = default;

void PictureListPanel::setDocument(ProjectDocument *document)
{
    // The document is dereferenced here, so it must not be null.
    m_project = &document->project();
    m_model->setDocument(document);
}

QListView *PictureListPanel::list() const
{
    return m_list;
}

IconLoader *PictureListPanel::icons() const
{
    return m_list->icons();
}

void PictureListPanel::setBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

void PictureListPanel::updateCount()
{
    // The count is every row of the list, not the selected ones.
    m_count->setText(QString::number(m_model->rowCount()) + QStringLiteral(" Grafiken ausgewählt."));
}

void PictureListPanel::placeValues(int chkGFX, const QList<PictureEntry> &pictures)
{
    m_adder->cancel();  // its files were meant for the project that goes
    dropMetadataJobs(); // and so was the metadata being read
    // Any nonzero value is stored as 1, so the setting only ever holds 0 or 1.
    m_project->Settings.chkGFX = chkGFX ? 1 : 0;
    m_chkGFX->setChecked(chkGFX);
    {
        // The reset must not run the selection handler on rows that are half placed; the flag
        // drops back at the closing brace.
        const QScopedValueRollback quiet(m_quietSelection, true);
        m_model->reset(pictures);
    }
    m_details->showNothing();
    m_list->showIcons();
    updateCount();
}

void PictureListPanel::choosePictures()
{
    // setFileDialog must have been called first, because the dialog is dereferenced without a
    // check.
    FileDialog &dialog = *m_fileDialog;
    dialog.Filter = FileDialog::pictureFilter(FileDialog::Clips::Offered);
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
        // A file in the root folder is stored with an empty folder, as addPictures expects. For
        // example, "/a.jpg" gives the folder "" and the name "a.jpg".
        if (folder == QLatin1String("/"))
            folder.clear();
        entries << newPictureEntry(folder, info.fileName());
    }
    appendEntries(entries);
}

void PictureListPanel::dropFiles(const QStringList &paths)
{
    // A drop that comes while an add is running is ignored, not queued.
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
    QList<int> added;
    // The new row numbers are taken before the append. With 5 rows and 3 entries they are 5, 6 and
    // 7, and these rows are the ones that later take captions.
    const int first = m_model->rowCount();
    for (int row = first; row < first + int(entries.size()); ++row)
        added << row;
    m_model->append(entries);
    m_list->showIcons();
    // The fields stay usable only while exactly one row is selected; appending does not change the
    // selection.
    if (m_list->selectionModel()->selectedRows().size() != 1)
        m_details->setFieldsEnabled(false);
    updateCount();
    // The captions are read on a worker as a queued metadata job for the appended rows only.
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

// Runs of flagged rows become one range each. Flags F,T,T,F,T give the ranges 1–2 and 4–4.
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
    // The result is -1 when the list has no current row.
    return m_list->currentIndex().row();
}

void PictureListPanel::deleteEntries(bool all)
{
    const QList<bool> flagged = all ? QList<bool>(m_model->rowCount(), true) : selectedRows();
    // This is -1 when nothing is flagged, and the rule below then still selects row 0.
    const int topmost = int(flagged.indexOf(true));
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        m_model->remove(flagged);
        if (m_model->rowCount() > 0) {
            // The row above the topmost deleted one is selected, or row 0. Deleting rows 3 and 4
            // of 6 leaves 4 rows with row 2 selected. topmost − 1 always stays in range, because
            // the rows before topmost remain.
            const int row = topmost <= 0 ? 0 : topmost - 1;
            QList<bool> only(m_model->rowCount(), false);
            only[row] = true;
            applySelection(only, row);
        }
    }
    m_list->showIcons();
    m_details->clearFields();
    m_details->clearPreview();
    updateCount();
    if (m_model->rowCount() == 0)
        m_details->setFieldsEnabled(false);
    // Runs once, outside the quiet scope, so the details follow the single row that is now
    // selected.
    selectionChanged();
}

// The rows are moved and selected once at the end, however many places they travel.
void PictureListPanel::move(PictureListModel::Move how)
{
    PictureListModel::Moved moved;
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        moved = m_model->move(how, selectedRows(), currentRow());
        if (moved.rowsMoved)
            applySelection(moved.selected, moved.current);
    }
    // The beeps sound even when no row moved, for example Up with the first row selected.
    for (int i = 0; i < moved.beeps; ++i)
        m_beep();
    // When nothing moved, the selection and the icons are already right, so there is nothing to
    // refresh.
    if (!moved.rowsMoved)
        return;
    selectionChanged();
    m_list->showIcons();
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

void PictureListPanel::setPreviewRoom(QSize extra)
{
    m_details->setPreviewRoom(extra);
}

void PictureListPanel::showRestored(const QList<PictureEntry> &before, const QList<PictureEntry> &after)
{
    const QList<int> touched = rowsTouched(before, after, m_selectedBeforeReset);
    // If no row was touched, or the last one listed lies beyond the rows now present, the
    // selection is left as it is.
    if (touched.isEmpty() || touched.last() >= m_model->rowCount())
        return;
    QList<bool> selected(m_model->rowCount(), false);
    for (const int row : touched)
        selected[row] = true;
    // The first touched row becomes current and is scrolled into view, so the user sees what came
    // back.
    applySelection(selected, touched.first());
    m_list->scrollTo(m_model->index(touched.first()));
}

void PictureListPanel::selectionChanged()
{
    // While a project is being placed, or a move by key runs with LoadingFinished held false, the
    // details are left alone.
    if (!m_project || !m_project->LoadingFinished)
        return;
    const QList<QModelIndex> rows = m_list->selectionModel()->selectedRows();
    // Exactly one selected row shows its entry; no selection or several clear the details.
    if (rows.size() == 1)
        m_details->showEntry(m_model->entry(rows.first().row()));
    else
        m_details->showNothing();
}

void PictureListPanel::titleEdited(const QString &title)
{
    const QList<QModelIndex> rows = m_list->selectionModel()->selectedRows();
    if (!m_project || !m_project->LoadingFinished || rows.size() != 1)
        return;
    // The entry is copied and changed, and setEntry writes it back only if it differs, so retyping
    // the same text changes nothing.
    PictureEntry entry = m_model->entry(rows.first().row());
    entry.FileTitle = title;
    m_model->setEntry(rows.first().row(), entry);
}

void PictureListPanel::descriptionEdited(const QString &description)
{
    const QList<QModelIndex> rows = m_list->selectionModel()->selectedRows();
    if (!m_project || !m_project->LoadingFinished || rows.size() != 1)
        return;
    PictureEntry entry = m_model->entry(rows.first().row());
    entry.FileDesc = description;
    m_model->setEntry(rows.first().row(), entry);
}

void PictureListPanel::onChkGFXClicked()
{
    // The model switches the row texts, and showIcons then loads or drops the icons to match.
    m_model->setFileNamesOnly(m_chkGFX->isChecked());
    m_list->showIcons();
}

void PictureListPanel::updateContextMenu()
{
    const QList<bool> selected = selectedRows();
    const int rows = selected.size();
    // any guards first() and last() below, which an empty list could not answer.
    const bool any = selected.contains(true);
    m_delAll->setEnabled(rows > 0);
    m_delSel->setEnabled(any);
    // Up and To Top turn off as soon as the first row is selected, even when other selected rows
    // could still move. With rows T,F,T, all four move entries are off.
    m_up->setEnabled(any && !selected.first());
    m_start->setEnabled(any && !selected.first());
    m_down->setEnabled(any && !selected.last());
    m_end->setEnabled(any && !selected.last());
    m_captions->setEnabled(rows > 0);
    // Sorting needs at least two rows to have anything to order.
    m_sortDate->setEnabled(rows > 1);
}

void PictureListPanel::showContextMenu(const QPoint &globalPos)
{
    updateContextMenu();
    // popup does not block, so the enabled states must be set before it opens.
    m_menu->popup(globalPos);
}

} // namespace vtm
