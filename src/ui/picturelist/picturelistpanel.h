// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectdocument.h"
#include "ui/picturelist/metadatareader.h"
#include "ui/picturelist/picturelistmodel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace vtm {

class FileDialog;
class FolderDialog;
class IconLoader;
class PictureAdder;
class PictureDetails;
class PictureListView;
class Prompter;

// The tab "Bildauswahl": the picture list of the open project with its buttons, count and
// context menu, the details of the selected entry beside it, and the commands that change the
// rows. The rows are the project's `Pictures` through PictureListModel; the view, the details
// and the metadata reader each do their own part.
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
    // In a window, the list asks through whichever prompter the window has at the time.
    void followPrompter(std::function<Prompter &()> current) { m_currentPrompter = std::move(current); }

    // "Titel und Zusatz aus Metadaten übernehmen": the selected entries, all without a selection,
    // take title and description from their pictures where they still have the ones adding gave.
    // The metadata is read on a worker; the entries change when it is done, as one step.
    void takeCaptions();
    // "Nach Aufnahmedatum sortieren": oldest first, undated at the end, equal dates keep their
    // order. Asks before it replaces an order made by hand. The dates are read on a worker.
    void sortByCaptureDate();
    // Whether metadata is being read for one of the two commands above.
    bool readingMetadata() const { return !m_metadataJobs.isEmpty(); }
    // The check box beside "Auswählen...": added pictures take their captions from metadata.
    QCheckBox *captionsOnAdd() const { return m_captionsOnAdd; }

    QListView *list() const;
    PictureListModel *model() const { return m_model; }
    IconLoader *icons() const;
    PictureAdder *adder() const { return m_adder; }
    QMenu *contextMenu() const { return m_menu; }
    // Enables the context menu's entries for the current rows and selection.
    void updateContextMenu();
    // The room the window has gained over its smallest size: the preview takes a part of it.
    void setPreviewRoom(QSize extra);
    // After an undo or a redo: selects the rows it touched, so that the user sees what came back.
    void showRestored(const QList<PictureEntry> &before, const QList<PictureEntry> &after);

Q_SIGNALS:
    // Something the user should know but need not answer, for the status line.
    void note(const QString &text);
    // A preview load ended: shown, or the file could not be read (the old preview stays).
    void previewFinished(bool shown);
    // The metadata asked for is read and its captions or order are in the list.
    void metadataDone();

private:
    // One command waiting for metadata: the rows it reads, as the list held them when it was given.
    struct MetadataJob {
        enum class Kind { Captions, Sort } kind;
        QList<int> rows;
        QList<PictureEntry> snapshot;
    };

    void appendEntries(const QList<PictureEntry> &entries);
    void addingEnded();
    void updateCount();
    void selectionChanged();
    void titleEdited(const QString &title);
    void descriptionEdited(const QString &description);
    void move(PictureListModel::Move how);
    void applySelection(const QList<bool> &selected, int current);
    int currentRow() const;
    QList<bool> selectedRows() const;
    void onChkGFXClicked();
    void showContextMenu(const QPoint &globalPos);
    void takeCaptionsOf(const QList<int> &rows);
    void queueMetadata(MetadataJob job);
    void readNextMetadata();
    void metadataRead(const QList<ReadMetadata> &read);
    void applyCaptions(const MetadataJob &job, const QList<ReadMetadata> &read);
    void applyDateOrder(const MetadataJob &job, const QList<ReadMetadata> &read);
    void dropMetadataJobs();
    void reorder(const QList<int> &order);

    Prompter &prompter() const { return m_currentPrompter ? m_currentPrompter() : *m_prompter; }

    Prompter *m_prompter = nullptr;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::function<Prompter &()> m_currentPrompter;
    QCheckBox *m_captionsOnAdd;
    QAction *m_captions;
    QAction *m_sortDate;

    FileDialog *m_fileDialog = nullptr;
    Project *m_project = nullptr; // the document's project
    std::function<void()> m_beep;

    QLabel *m_heading;
    PictureListModel *m_model;
    PictureListView *m_list;
    PictureDetails *m_details;
    QPushButton *m_cmdDir;
    QCheckBox *m_chkGFX;
    QLabel *m_count;
    PictureAdder *m_adder;
    MetadataReader *m_reader;
    QList<MetadataJob> m_metadataJobs; // the first is being read
    bool m_quietSelection = false;     // the list's own selection changes while the rows move
    QList<int> m_selectedBeforeReset;  // a reset takes the selection along

    QMenu *m_menu;
    QAction *m_delSel;
    QAction *m_delAll;
    QAction *m_up;
    QAction *m_down;
    QAction *m_start;
    QAction *m_end;
};

} // namespace vtm
