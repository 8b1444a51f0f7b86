// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/project.h"
#include "project/projectdocument.h"
#include "project/prompter.h"
#include "project/settingsrules.h"

#include <QMainWindow>

#include <QList>

#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vtm {

class ColorPicker;
class CreateTab;
class DesignTab;
class FileDialog;
class FolderDialog;
class PresentationTab;
class SettingsBinder;

// The main window "frmMain": header, menu bar, the tab control "SSTab1" with its four tabs,
// and every settings control of the tabs "Präsentation", "Design" and "Erstellen" together with
// the rules between them. It owns the one open Project.
//
// How the other parts of the desktop program plug in:
// - Settings: every control writes its field of project().Settings as it changes; change the
//   settings through applyValues(), never directly, so that controls and rules stay in step.
// - Picture list (tab "Bildauswahl"): pictureTab() is an empty container without a layout; fill
//   it with the list's widgets. During applyValues() the signal pictureListApplied() is emitted
//   at the place of the picture list in the load order; project().Pictures and
//   project().Settings.chkGFX then hold the new values.
//   User edits of the list go to document(): markEdited(), or markModified() where Modified
//   does not depend on LoadingFinished.
// - Menus: the QActions in actions() are inert until connected. During applyValues() the check
//   mark of ml_ShowWizard is set to the opposite of the setting and the action is triggered, so
//   connect to QAction::triggered(bool) to switch the assistant on or off.
// - Generation run: createButton() is "cmdCreateGal"; progressPlaceholder() is the hidden label
//   "lblProgBarPos"; put the bar in its place (it keeps its room in the layout while hidden).
//   setGenerationControlsEnabled(false) disables the tab bar and every control of "Erstellen"
//   but the generate button, which cancels the run. The run takes document() as it stands,
//   the colour texts as typed among it (makeGenerationInput()).
// - Popup window settings: setPopupSettingsHook() is called when the user checks chkUseJS.
// - Closing: setCloseHandler() decides whether a close by the user may go on.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The open project; its Modified state changes only through document().
    Project &project() { return m_document.project(); }
    const Project &project() const { return m_document.project(); }
    ProjectDocument &document() { return m_document; }

    // Places settings, pictures and ProjectFile of `values` into the window in the fixed load
    // order, so that every control's rule runs even where the value equals the one shown.
    // LoadingFinished is false meanwhile; afterwards it is true and Modified is cleared.
    void applyValues(const Project &values);

    // An edit in the window: sets Modified when LoadingFinished is true (ProjectDocument::markEdited).
    void markModified();

    struct Actions {
        QAction *ml_New = nullptr;
        QAction *ml_Open = nullptr;
        QAction *ml_Save = nullptr;
        QAction *ml_SaveAs = nullptr;
        QAction *ml_Quit = nullptr;
        QAction *ml_ShowHelp = nullptr;
        QAction *ml_ShowWizard = nullptr; // checkable
        QAction *ml_Update = nullptr;
        QAction *ml_Info = nullptr;
        QAction *ml_Generate = nullptr; // F5, on the window: presses cmdCreateGal unless a run goes
    };
    const Actions &actions() const { return m_actions; }
    QMenu *projectMenu() const { return m_projectMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // "&Bearbeiten": undo and redo of the picture list, adding a folder.
    QMenu *editMenu() const { return m_editMenu; }

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *pictureTab() const { return m_frames[0]; }
    QPushButton *createButton() const;
    QCheckBox *fullRebuildBox() const;
    QLabel *progressPlaceholder() const;
    void setGenerationControlsEnabled(bool enabled);

    // Lists the program's design templates in cboPattern (the constructor does it once).
    void fillTemplateList();

    // Services; the window does not own what is set here. Defaults: message boxes, desktop.
    void setPrompter(Prompter *prompter);
    Prompter &prompter() const { return *m_prompter; }
    void setOpener(DocumentOpener *opener);
    DocumentOpener &opener() const { return *m_opener; }
    // The open/save and folder dialogs the window shares with its parts; tests script them
    // through their backends.
    FileDialog &fileDialog() const { return *m_fileDialog; }
    FolderDialog &folderDialog() const { return *m_folderDialog; }

    using Hook = std::function<void()>;
    void setPopupSettingsHook(Hook hook) { m_popupSettingsHook = std::move(hook); }
    // Returns true when the window may close; called for closes by the user only.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

    ColorPicker *colorPicker(); // "frmColor", made at its first use

    // A note in the status line that goes after a while, for things the user need not answer.
    void showNote(const QString &note);

Q_SIGNALS:
    // The project took a change (ProjectDocument::changed).
    void modified();
    void pictureListApplied();
    void valuesApplied();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildHeader(QWidget *central);
    void buildMenus();
    void buildTabs();
    void onTabChanged(int index);
    void enableFrameOf(int index);

    // Rules (mainwindow_rules.cpp)
    void connectRules();
    void connectButtons();
    QList<std::pair<SettingsRules::Control, QWidget *>> ruleControls() const;
    void runEffects();
    void showColorPicker(int usage);
    void colorPicked(int value, int usage);
    void chooseImage(QLineEdit *field, const QString &initDir);
    void chooseTemplate();
    void chooseSaveDir();
    void chooseConverterProgram();

    ProjectDocument m_document;
    Actions m_actions;
    QMenu *m_projectMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_frames[4] = {};
    PresentationTab *m_presentation = nullptr;
    DesignTab *m_design = nullptr;
    CreateTab *m_create = nullptr;
    std::unique_ptr<SettingsRules> m_rules;
    SettingsBinder *m_binder = nullptr;
    ColorPicker *m_colorPicker = nullptr;

    std::unique_ptr<FileDialog> m_fileDialog;
    std::unique_ptr<FolderDialog> m_folderDialog;
    std::unique_ptr<Prompter> m_ownPrompter;
    std::unique_ptr<DocumentOpener> m_ownOpener;
    Prompter *m_prompter = nullptr;
    DocumentOpener *m_opener = nullptr;
    Hook m_popupSettingsHook;
    std::function<bool()> m_closeHandler;
};

} // namespace vtm
