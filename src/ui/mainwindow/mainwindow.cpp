// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/mainwindow.h"

#include "project/placing.h"
#include "project/presentationcheck.h"
#include "project/programfolder.h"
#include "project/settingsrules.h"
#include "project/version.h"
#include "ui/help/helpmenu.h"
#include "ui/mainwindow/tabs.h"
#include "ui/widgets/filedialog.h"
#include "ui/widgets/messageprompter.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vtm {

// Creates the owned prompter and opener first so that m_prompter and m_opener point at these
// defaults until setPrompter() or setOpener() replaces them. The build order matters: buildTabs()
// parents the tab control to the central widget set just before, and fillTemplateList() and
// connectRules() both reach into m_create, which buildTabs() makes.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_rules(std::make_unique<SettingsRules>()),
      m_fileDialog(std::make_unique<FileDialog>()), m_folderDialog(std::make_unique<FolderDialog>()),
      m_ownPrompter(std::make_unique<MessageBoxPrompter>(this)),
      m_ownOpener(std::make_unique<DesktopOpener>())
{
    setObjectName(QStringLiteral("frmMain"));
    // Every change of the document reaches listeners as the window's own modified() signal.
    connect(&m_document, &ProjectDocument::changed, this, &MainWindow::modified);
    m_prompter = m_ownPrompter.get();
    m_opener = m_ownOpener.get();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    setCentralWidget(central);
    // The header labels go into the QVBoxLayout made above before the tabs, so they stay on top.
    buildHeader(central);
    buildMenus();
    buildTabs();
    // Runs before connectRules(), so filling cboPattern here reaches no binder yet.
    fillTemplateList();
    // The tabs take the room a larger window gives; the picture list and the preview grow with it.
    layout->addWidget(m_tabs, 1);
    // Makes m_binder, which applyValues() later uses without a null check, so the window must be
    // fully built before any project is applied.
    connectRules();
    // Called by hand because the tabs were added before currentChanged was connected; it enables
    // only the "Bildauswahl" frame and, if the presentation check already fails, shows its error
    // at once, since index 0 is not 1.
    onTabChanged(0);
    connectHelpMenu(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildHeader(QWidget *central)
{
    auto *title = new QLabel(QString::fromUtf8(kProductName), central);
    title->setObjectName(QStringLiteral("lblMain(0)"));
    QFont big = title->font();
    // Scales the default font; for example, a 9 pt font becomes 16.2 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    auto *slogan = new QLabel(QStringLiteral("Bildergalerien erstellen - einfach und schnell."), central);
    slogan->setObjectName(QStringLiteral("lblMain(1)"));
    central->layout()->addWidget(title);
    central->layout()->addWidget(slogan);
}

static QAction *addEntry(QMenu *menu, const char *name, const QString &caption,
                         const QKeySequence &shortcut = {})
{
    // The object name lets callers look an action up by its name; an empty shortcut leaves the
    // action without one.
    auto *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The desktop's keys for a standard command; `usual` where the desktop names none (a Windows-like
// key scheme has no key for "save as", Qt's own themes none for quit).
static QAction *addEntry(QMenu *menu, const char *name, const QString &caption, QKeySequence::StandardKey key,
                         const char *usual)
{
    // The desktop's bindings come first, so its own key stays the one the menu shows; `usual` is
    // appended only when missing. For example, a scheme with no key for SaveAs gives an empty
    // list, which becomes just Ctrl+Shift+S, and a scheme already listing Ctrl+S for Save keeps a
    // single Ctrl+S.
    QAction *action = addEntry(menu, name, caption);
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(QKeySequence(QLatin1String(usual))))
        keys.append(QKeySequence(QLatin1String(usual)));
    action->setShortcuts(keys);
    return action;
}

void MainWindow::buildMenus()
{
    m_projectMenu = menuBar()->addMenu(QStringLiteral("&Projekt"));
    m_projectMenu->setObjectName(QStringLiteral("mnuProject"));
    // The desktop's own keys for the standard commands (Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Umschalt+S, Ctrl+Q).
    m_actions.ml_New =
        addEntry(m_projectMenu, "ml_New", QStringLiteral("&Neues Projekt"), QKeySequence::New, "Ctrl+N");
    m_projectMenu->addSeparator();
    m_actions.ml_Open = addEntry(m_projectMenu, "ml_Open", QStringLiteral("Projekt &öffnen..."),
                                 QKeySequence::Open, "Ctrl+O");
    m_projectMenu->addSeparator();
    m_actions.ml_Save = addEntry(m_projectMenu, "ml_Save", QStringLiteral("Projekt &speichern"),
                                 QKeySequence::Save, "Ctrl+S");
    m_actions.ml_SaveAs = addEntry(m_projectMenu, "ml_SaveAs", QStringLiteral("Projekt speichern &unter..."),
                                   QKeySequence::SaveAs, "Ctrl+Shift+S");
    m_projectMenu->addSeparator();
    m_actions.ml_Quit =
        addEntry(m_projectMenu, "ml_Quit", QStringLiteral("B&eenden"), QKeySequence::Quit, "Ctrl+Q");

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    m_editMenu->setObjectName(QStringLiteral("mnuEdit"));
    // F5 as in other programs that build something; while a run goes it does nothing, so that a
    // second press does not cancel it.
    m_actions.ml_Generate = new QAction(QStringLiteral("Galerie generieren"), this);
    m_actions.ml_Generate->setObjectName(QStringLiteral("ml_Generate"));
    m_actions.ml_Generate->setShortcut(QKeySequence(Qt::Key_F5));
    m_actions.ml_Generate->setShortcutContext(Qt::WindowShortcut);
    addAction(m_actions.ml_Generate);
    connect(m_actions.ml_Generate, &QAction::triggered, this, [this] {
        // Checking isEnabled() alone would not do, since the button stays enabled during a run to
        // act as cancel; the GenerationRunning test keeps F5 from stopping a run.
        if (!project().GenerationRunning && m_create->cmdCreateGal->isEnabled())
            m_create->cmdCreateGal->click();
    });

    m_helpMenu = menuBar()->addMenu(QStringLiteral("&?"));
    m_helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    m_actions.ml_ShowHelp = addEntry(m_helpMenu, "ml_ShowHelp", QStringLiteral("Hilfedatei anzeigen..."),
                                     QKeySequence(Qt::Key_F1));
    m_actions.ml_ShowWizard =
        addEntry(m_helpMenu, "ml_ShowWizard", QStringLiteral("Vignettarium-Assistent anzeigen"));
    // Starts checked; applyValues() sets the check to the opposite of the setting and triggers the
    // action, which flips it back, so triggered(bool) carries the setting's value.
    m_actions.ml_ShowWizard->setCheckable(true);
    m_actions.ml_ShowWizard->setChecked(true);
    m_helpMenu->addSeparator();
    m_actions.ml_Update = addEntry(m_helpMenu, "ml_Update", QStringLiteral("Auf neue &Version prüfen..."));
    m_actions.ml_Info = addEntry(m_helpMenu, "ml_Info", QStringLiteral("&Informationen..."));
}

void MainWindow::buildTabs()
{
    // The frames are added in the same order as m_frames, so a tab index equals a frame index;
    // enableFrameOf() and keyPressEvent() rely on index 3 being "Erstellen".
    m_tabs = new QTabWidget(centralWidget());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // The picture tab stays a bare widget with no layout, for the picture list to fill.
    m_frames[0] = new QWidget(m_tabs);
    m_frames[0]->setObjectName(QStringLiteral("fraMain(0)"));
    m_presentation = new PresentationTab(m_tabs);
    m_design = new DesignTab(m_tabs);
    m_create = new CreateTab(m_tabs);
    m_frames[1] = m_presentation;
    m_frames[2] = m_design;
    m_frames[3] = m_create;
    m_tabs->addTab(m_frames[0], QStringLiteral("Bildauswahl"));
    m_tabs->addTab(m_frames[1], QStringLiteral("Präsentation"));
    m_tabs->addTab(m_frames[2], QStringLiteral("Design"));
    m_tabs->addTab(m_frames[3], QStringLiteral("Erstellen"));
    // Connected only after the tabs exist, so the currentChanged fired by the first addTab()
    // reaches no handler.
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
}

void MainWindow::onTabChanged(int index)
{
    // While the check fails, every tab but "Präsentation" shows the error; the new frame is still
    // enabled, so the switch itself goes through.
    if (!presentationCheckPasses(project().Settings) && index != 1)
        m_prompter->error(presentationCheckMessage());
    enableFrameOf(index);
}

// Only the frame of the tab shown is enabled, so hidden tabs' controls take no input; Enter
// presses the generate button only on "Erstellen".
void MainWindow::enableFrameOf(int index)
{
    // Expects index 0 to 3; m_frames[index] is not range-checked.
    for (QWidget *frame : m_frames)
        frame->setEnabled(false);
    m_frames[index]->setEnabled(true);
    m_create->cmdCreateGal->setDefault(index == 3);
}

void MainWindow::fillTemplateList()
{
    QComboBox *list = m_create->cboPattern;
    // Blocks the combo's signals so that clear() and addItems() do not count as user edits of the
    // template choice.
    const QSignalBlocker blocker(list);
    const QString current = list->currentText();
    list->clear();
    list->addItems(designNames(programFolder()));
    // Keeps the previous choice by name; if it is gone, findText() gives -1 and the first template
    // is chosen.
    list->setCurrentIndex(std::max(0, list->findText(current)));
}

QPushButton *MainWindow::createButton() const
{
    return m_create->cmdCreateGal;
}

QCheckBox *MainWindow::fullRebuildBox() const
{
    return m_create->chkFullRebuild;
}

QLabel *MainWindow::progressPlaceholder() const
{
    return m_create->lblProgBarPos;
}

void MainWindow::setGenerationControlsEnabled(bool enabled)
{
    // The generate button stays usable: it cancels the run.
    m_tabs->tabBar()->setEnabled(enabled);
    m_create->content->setEnabled(enabled);
    m_create->chkFullRebuild->setEnabled(enabled);
}

void MainWindow::markModified()
{
    m_document.markEdited();
}

void MainWindow::showNote(const QString &note)
{
    // The note clears itself after 15000 ms, that is 15 seconds.
    statusBar()->showMessage(note, 15000);
}

void MainWindow::setPrompter(Prompter *prompter)
{
    // A null pointer restores the window's own default, so m_prompter is never null.
    m_prompter = prompter ? prompter : m_ownPrompter.get();
}

void MainWindow::setOpener(DocumentOpener *opener)
{
    m_opener = opener ? opener : m_ownOpener.get();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Only spontaneous closes, those coming from the window system, ask the handler; close() from
    // code, or a missing handler, always accepts.
    if (event->spontaneous() && m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the default button, as in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_tabs->currentIndex() == 3 &&
        m_create->cmdCreateGal->isEnabled()) {
        // animateClick() shows the button pressed briefly, then emits clicked as a mouse click
        // would.
        m_create->cmdCreateGal->animateClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace vtm
