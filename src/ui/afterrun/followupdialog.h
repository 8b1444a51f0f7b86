// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QRadioButton;

namespace vtm {

class ProjectDocument;
struct Project;
struct GenerationReport;
class GenerationController;
class MainWindow;
class SecretStore;
class DocumentOpener;
class Prompter;

// What a completed generation run hands to the follow-up dialog.
struct RunOutcome {
    QStringList uploadList;  // every file written, in order
    int pageCount = 1;       // number of index pages
    QString firstIndexPage;  // full path of the gallery's first page
    QStringList failedFiles; // files the run could not write
};

// The outcome of a completed run as the dialog shows it; files the run could not write are not
// offered for upload.
RunOutcome runOutcomeFrom(const GenerationReport &report);

// After a completed run: the follow-up dialog modal over `parent`, then the browser or the FTP
// assistant as chosen.
void showFollowUp(ProjectDocument &document, const GenerationReport &report, Prompter &prompter,
                  DocumentOpener &opener, SecretStore &store, QWidget *parent);

// Connects the dialogs that follow the window's actions: the popup settings dialog to the
// chkUseJS rule, the follow-up dialog to the end of a completed run; project saves hand the FTP
// password to the secret store.
void connectAfterRunDialogs(MainWindow &window, GenerationController &generation, SecretStore &store);

// The remembered choice as the saved project file holds it ([Settings] optDialog, whole-number
// part); 0 for a project without a file.
int storedFollowUpChoice(const QString &projectFile);

// The dialog after a completed run (frmDialog): show the gallery in the browser, upload it
// with the FTP assistant, or do nothing; the choice is remembered in the project.
class FollowUpDialog : public QDialog {
    Q_OBJECT
public:
    using FtpOpener = std::function<void(const QStringList &uploadList)>;

    FollowUpDialog(ProjectDocument &document, const RunOutcome &outcome, DocumentOpener &opener,
                   FtpOpener openFtp, QWidget *parent = nullptr);

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFailedFiles();

    ProjectDocument &m_document;
    Project &m_project; // m_document's project
    RunOutcome m_outcome;
    DocumentOpener &m_opener;
    FtpOpener m_openFtp;
    QRadioButton *m_options[3];
};

} // namespace vtm
