// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/projectlifecycle.h"

#include "project/programfolder.h"
#include "project/projectfile.h"
#include "project/projecthome.h"
#include "project/startfolders.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowmemory.h"
#include "ui/widgets/filedialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>

namespace vtm {

QPoint mainWindowPlacement(const QRect &screen, const QSize &window, int assistantWidth)
{
    int left = screen.width() / 2 - window.width() / 2;
    const int top = screen.height() / 2 - window.height() / 2;
    if (left + window.width() + assistantWidth > screen.width())
        left = screen.width() - assistantWidth - window.width();
    return screen.topLeft() + QPoint(left, top);
}

QString projectFromCommandLine(const QStringList &arguments, const QString &workingFolder)
{
    QString path = arguments.mid(1).join(QLatin1Char(' '));
    path.remove(QLatin1Char('"'));
    path = path.trimmed();
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

ProjectLifecycle::ProjectLifecycle(MainWindow &window) : QObject(&window), m_window(window)
{
    // Deferred, so that a close by the user can be refused first and no close runs inside another.
    m_quitter = [] {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    };
    const MainWindow::Actions &actions = m_window.actions();
    connect(actions.ml_New, &QAction::triggered, this, [this] { newProject(); });
    connect(actions.ml_Open, &QAction::triggered, this, [this] { openProject(); });
    connect(actions.ml_Save, &QAction::triggered, this, [this] { saveProject(); });
    connect(actions.ml_SaveAs, &QAction::triggered, this, [this] { saveProjectAs(); });
    connect(actions.ml_Quit, &QAction::triggered, this, [this] { quit(); });
    connect(&m_window.document(), &ProjectDocument::modifiedChanged, &m_window, &QWidget::setWindowModified);
    // The close button runs "B&eenden" in place of the close; a finished quit closes by itself.
    m_window.setCloseHandler([this] {
        quit();
        return false;
    });
}

QString ProjectLifecycle::question()
{
    return QStringLiteral("Möchten Sie die vorgenommenen Änderungen speichern?");
}

void ProjectLifecycle::startUp(const QStringList &arguments, const QString &workingFolder)
{
    load(projectFromCommandLine(arguments, workingFolder));
    // What the content asks for is the smallest the window gets; larger is the user's choice,
    // remembered from the last session.
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    m_window.setMinimumSize(mainWindowMinimum(m_window.sizeHint(), available));
    m_window.adjustSize();
    if (restoreWindowGeometry(m_window) || !screen)
        return;
    m_window.move(mainWindowPlacement(available, m_window.size(), helpWindowSize().width()));
}

void ProjectLifecycle::load(const QString &requested)
{
    QString error;
    const Project loaded =
        loadProject(requested, programFolder(), m_window.project().Settings.cboPattern, &error);
    m_window.applyValues(loaded);
    updateTitle();
    if (!error.isEmpty())
        m_window.prompter().warning(error);
    Q_EMIT projectLoaded();
}

void ProjectLifecycle::updateTitle()
{
    // "[*]" shows unsaved changes the way the desktop does.
    m_window.setWindowTitle(projectWindowTitle(m_window.project().ProjectFile, programFolder()) +
                            QStringLiteral("[*]"));
    m_window.setWindowModified(m_window.document().isModified());
}

QString ProjectLifecycle::askProjectFile(bool save)
{
    FileDialog &dialog = m_window.fileDialog();
    dialog.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    dialog.InitDir = projectDialogFolder(m_window.project().ProjectFile, programFolder());
    dialog.FileName.clear();
    // A project without a place of its own (new, shipped with the program, read-only) is saved
    // among the user's documents, under its old name if it had one.
    const QString current = m_window.project().ProjectFile;
    if (save && projectNeedsNewHome(current, programFolder())) {
        dialog.InitDir = userProjectsFolder();
        dialog.FileName = QFileInfo(current).fileName();
    }
    const QString proposed = dialog.FileName; // a cancel leaves it as it was
    dialog.Flag_Explorer = true;
    dialog.Flag_FileMustExist = true;
    dialog.Flag_AllowMultiselect = false;
    if (save) {
        dialog.DefaultExt = QStringLiteral("vtmini");
        dialog.Flag_OverwritePrompt = true;
        dialog.ShowSave(&m_window);
    } else {
        dialog.ShowOpen(&m_window);
    }
    return dialog.FileName == proposed ? QString() : dialog.FileName;
}

bool ProjectLifecycle::saveInPlace()
{
    Project &project = m_window.project();
    QString error;
    // A run works on its own copy of the project, so the settings are written during a run too;
    // skipping them would clear Modified over changes that never reached the file.
    if (!vtm::saveProject(project, programFolder(), &error, SettingsDuringRun::Write, m_passwordKeeper)) {
        m_window.prompter().error(error);
        return false;
    }
    m_window.document().markSaved();
    updateTitle();
    Q_EMIT projectSaved();
    return true;
}

bool ProjectLifecycle::askToSaveChanges()
{
    switch (m_window.prompter().askYesNoCancel(question())) {
    case Prompter::Answer::Cancel:
        return false;
    case Prompter::Answer::No:
        return true;
    case Prompter::Answer::Yes:
        break;
    }
    Project &project = m_window.project();
    const QString previous = project.ProjectFile;
    if (projectNeedsNewHome(previous, programFolder())) {
        const QString chosen = askProjectFile(true);
        if (chosen.isEmpty())
            return false;
        project.ProjectFile = chosen;
    }
    // A save that failed keeps the command from discarding the changes.
    if (saveInPlace())
        return true;
    project.ProjectFile = previous;
    return false;
}

bool ProjectLifecycle::newProject()
{
    if (m_window.document().isModified() && !askToSaveChanges())
        return false;
    Project fresh;
    fresh.Settings = newProjectSettings(programFolder(), m_window.project().Settings.cboPattern);
    fresh.Settings.ShowWizard = true;
    fresh.ProjectFile.clear();
    m_window.applyValues(fresh);
    m_window.document().markSaved();
    updateTitle();
    return true;
}

bool ProjectLifecycle::openProjectFile(const QString &file)
{
    if (m_window.document().isModified() && !askToSaveChanges())
        return false;
    load(file);
    return true;
}

bool ProjectLifecycle::openProject()
{
    if (m_window.document().isModified() && !askToSaveChanges())
        return false;
    const QString chosen = askProjectFile(false);
    if (chosen.isEmpty())
        return false;
    load(chosen);
    return true;
}

bool ProjectLifecycle::saveProject()
{
    if (projectNeedsNewHome(m_window.project().ProjectFile, programFolder()))
        return saveProjectAs();
    return saveInPlace();
}

bool ProjectLifecycle::saveProjectAs()
{
    const QString chosen = askProjectFile(true);
    if (chosen.isEmpty())
        return false;
    Project &project = m_window.project();
    const QString previous = project.ProjectFile;
    project.ProjectFile = chosen;
    if (saveInPlace())
        return true;
    project.ProjectFile = previous;
    return false;
}

bool ProjectLifecycle::quit()
{
    if (m_window.document().isModified() && !askToSaveChanges())
        return false;
    storeWindowGeometry(m_window);
    m_quitter();
    return true;
}

} // namespace vtm
