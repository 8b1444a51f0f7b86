// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectdocument.h"
#include "ui/picturelist/picturelistmodel.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;

namespace vtm {

class FileDialog;
class FolderDialog;
class IconLoader;
class PictureAdder;
class PreviewLoader;
class Prompter;

// The tab "Bildauswahl": the picture list of the open project with its row texts, count,
// title and description fields, preview and context menu. The rows are the project's
// `Pictures` through PictureListModel.
class PictureListPanel : public QWidget {
    Q_OBJECT
public:
    explicit PictureListPanel(QWidget *parent = nullptr);
    ~PictureListPanel() override;

    // The project whose `Pictures` the panel edits and marks modified; it must outlive the panel
    // or be replaced.
    void setDocument(ProjectDocument *document);
    // The open dialog of "Auswählen..."; it must outlive the panel.
    void setFileDialog(FileDialog *dialog) { m_fileDialog = dialog; }

    // Loading a project: the switch, an emptied list, the pictures in stored order, the count.
    void placeValues(int chkGFX, const QList<PictureEntry> &pictures);

    // The click on "Auswählen...": the shared file dialog, multiple selection.
    void choosePictures();
    // Appends one entry per name, all from `folder` ("" is the root folder).
    void addPictures(const QString &folder, const QStringList &names);
    // Appends full paths, each from its own folder (files dropped from a file manager).
    void addFiles(const QStringList &paths);
    // Checks dropped files beside the window and appends those that are pictures; a folder gives
    // its pictures in the order `vignettarium-cli new` takes them.
    void dropFiles(const QStringList &paths);
    // "Ordner hinzufügen...": the folder dialog, starting where pictures were chosen last; the
    // chosen folder's pictures are added as a dropped folder's are.
    void chooseFolder(FolderDialog &dialog);

    void deleteEntries(bool all);
    void moveUp();
    void moveDown();
    void moveToTop();
    void moveToBottom();

    // The warning beep; tests count it.
    void setBeep(std::function<void()> beep);
    // Where the list asks and warns; message boxes over the window unless set.
    void setPrompter(Prompter *prompter);

    // "Titel und Zusatz aus Metadaten übernehmen": the selected entries, all without a selection,
    // take title and description from their pictures where they still have the ones adding gave.
    void takeCaptions();
    // "Nach Aufnahmedatum sortieren": oldest first, undated at the end, equal dates keep their
    // order. Asks before it replaces an order made by hand.
    void sortByCaptureDate();
    // Ctrl+Z in the list: the order the last sort replaced, while nothing else changed the rows.
    bool undoSort();
    // The check box beside "Auswählen...": added pictures take their captions from metadata.
    QCheckBox *captionsOnAdd() const { return m_captionsOnAdd; }

    QListView *list() const { return m_list; }
    PictureListModel *model() const { return m_model; }
    IconLoader *icons() const { return m_icons; }
    PictureAdder *adder() const { return m_adder; }
    QMenu *contextMenu() const { return m_menu; }
    // Enables the context menu's entries for the current rows and selection.
    void updateContextMenu();

Q_SIGNALS:
    // Something the user should know but need not answer, for the status line.
    void note(const QString &text);
    // A preview load ended: shown, or the file could not be read (the old preview stays).
    void previewFinished(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIcons();
    void appendEntries(const QList<PictureEntry> &entries);
    void addingEnded();
    void updateCount();
    void setFieldsEnabled(bool enabled);
    void clearFields();
    void clearPreview();
    void selectionChanged();
    void fieldEdited(int field);
    void move(PictureListModel::Move how);
    void applySelection(const QList<bool> &selected, int current);
    int currentRow() const;
    QList<bool> selectedRows() const;
    void onChkGFXClicked();
    void showContextMenu(const QPoint &globalPos);
    static QStringList droppablePaths(const QMimeData *mime);
    void takeCaptionsOf(const QList<int> &rows);
    QList<QDateTime> readCaptureDates();
    void reorder(const QList<int> &order);

    // The order of the last sort (new row i held old row order[i]); empty once the rows change.
    QList<int> m_sortedFrom;
    Prompter *m_prompter = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
    QCheckBox *m_captionsOnAdd;
    QAction *m_captions;
    QAction *m_sortDate;

    FileDialog *m_fileDialog = nullptr;
    Project *m_project = nullptr; // the document's project
    std::function<void()> m_beep;
    bool m_systemWrite = false;

    QLabel *m_heading;
    QListView *m_list;
    PictureListModel *m_model;
    QPushButton *m_cmdDir;
    QCheckBox *m_chkGFX;
    QLabel *m_count;
    QLabel *m_titleLabel;
    QLineEdit *m_title;
    QLabel *m_descLabel;
    QPlainTextEdit *m_desc;
    QFrame *m_previewBox;
    QLabel *m_preview;
    PreviewLoader *m_loader;
    IconLoader *m_icons;
    PictureAdder *m_adder;
    bool m_quietSelection = false; // the list's own selection changes while the rows move

    QMenu *m_menu;
    QAction *m_delSel;
    QAction *m_delAll;
    QAction *m_up;
    QAction *m_down;
    QAction *m_start;
    QAction *m_end;
};

} // namespace vtm
