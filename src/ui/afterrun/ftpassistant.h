// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/ftpupload.h"
#include "ui/afterrun/plainftpconsent.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vtm {

class ProjectDocument;
struct Project;
struct ProjectSettings;
class Prompter;
class SecretStore;
class ElidedLabel;
class UploadSession;

// The two-step FTP assistant (frmFTP): access data bound to the project's FTP section, then
// the upload of the last run's files on a worker thread with progress per file and in total.
class FtpAssistant : public QDialog {
    Q_OBJECT
public:
    // Asks for the password when none is known; nullopt when the user declines.
    using PasswordAsker = std::function<std::optional<QString>(const QString &server, const QString &user)>;

    FtpAssistant(ProjectDocument &document, const QStringList &uploadList, Prompter &prompter,
                 SecretStore &store, QWidget *parent = nullptr);
    ~FtpAssistant() override;

    // Opens the assistant modal over `parent` and returns at once; nothing while a run is going on.
    static FtpAssistant *openFor(ProjectDocument &document, const QStringList &uploadList, Prompter &prompter,
                                 SecretStore &store, QWidget *parent);

    void setPasswordAsker(PasswordAsker asker) { m_askPassword = std::move(asker); }
    // Asks before a login may go out unencrypted (plain FTP); tests answer in its place.
    using PlainLoginAsker = std::function<PlainLoginAnswer(const QString &server)>;
    void setPlainLoginAsker(PlainLoginAsker asker) { m_askPlainLogin = std::move(asker); }
    // A certificate to trust for the server (a server with its own certificate authority).
    void setCaFile(const QString &caFile) { m_caFile = caFile; }
    int currentStep() const { return m_step; }
    bool uploadRunning() const { return m_running; }

    void reject() override;

Q_SIGNALS:
    void uploadFinished(const vtm::UploadResult &result);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildSteps();
    void colourNotice();
    template <typename T> QLineEdit *accessField(T ProjectSettings::*field);
    void showCurrentStep();
    UploadJob jobFromFields(const QString &password) const;
    void showChanges();
    void startUpload();
    void onFileStarted(int index, const QString &path, qint64 size);
    void onFileProgress(qint64 done, qint64 size);
    void onFileFinished(int index, const QString &path, bool ok);
    void onFinished(const UploadResult &result);
    bool loginMayGoOut(const QString &server, const QString &password);
    void showSummary(const UploadResult &result);
    void showTotal(qint64 doneInCurrentFile);

    ProjectDocument &m_document;
    Project &m_project; // m_document's project
    QStringList m_files;
    Prompter &m_prompter;
    SecretStore &m_store;
    PasswordAsker m_askPassword;
    PlainLoginAsker m_askPlainLogin;
    QString m_caFile;
    UploadSession *m_session;

    int m_step = 0;
    bool m_running = false;
    qint64 m_total = 0;
    qint64 m_done = 0;
    qint64 m_currentSize = 0;

    QLabel *m_stepNames[2];
    QStackedWidget *m_frames;
    QLineEdit *m_server, *m_user, *m_pass, *m_serverDir, *m_connections;
    QPushButton *m_start, *m_previous, *m_next, *m_cancel;
    QLabel *m_upload[3];
    ElidedLabel *m_file; // m_upload[0]
    QLabel *m_changed, *m_stale;
    QLabel *m_connectionsUsed; // the status line that says over how many connections files go
    QCheckBox *m_onlyChanged, *m_deleteStale;
    QLabel *m_notice = nullptr;  // what the user should know about the connection
    QLabel *m_summary = nullptr; // what the upload did, once it has ended
    QProgressBar *m_stepBar, *m_totalBar;
};

} // namespace vtm
