#pragma once

#include "net/httpdownload.h"
#include "net/updatesettings.h"
#include "net/versionfile.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vtm {

class DownloadJob;
class Prompter;

// What the version check needs from the main window.
struct UpdateHooks {
    std::function<bool()> isModified;
    // Saves the project, asking for a file name when it has none; false when the user cancelled.
    std::function<bool()> save;
    // The program's quit command (which may ask again and be cancelled).
    std::function<void()> quit;
};

// The version check: fetches the version file when first shown, tells whether a newer version
// exists, and on "Start" downloads the installer, checks it and starts it. Downloads run on a
// worker thread, so the window stays responsive.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(const UpdateSettings &settings, UpdateHooks hooks, Prompter &prompter,
                 QWidget *parent = nullptr);
    ~UpdateDialog() override;

    // The installer's file in the program folder and how it is started.
    static QString installerPath();
    static QStringList installerArguments();

    void reject() override;

Q_SIGNALS:
    // The version check is done and the window shows its outcome.
    void checkFinished();
    // "Start" has ended without quitting (refused, failed or cancelled).
    void startEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkForUpdate();
    void onVersionFile(const HttpDownload::Result &result);
    void start();
    void onInstaller(const HttpDownload::Result &result);
    bool runInstaller(const QByteArray &bytes);
    void showProgress(qint64 received);
    void cancelInstallerDownload();
    void endStart(const QString &message, bool allowRetry);
    void setButtons(bool startEnabled, bool closeEnabled);

    UpdateSettings m_settings;
    UpdateHooks m_hooks;
    Prompter &m_prompter;
    VersionFile m_version;
    DownloadJob *m_job = nullptr;
    bool m_checkStarted = false;
    bool m_downloadingInstaller = false; // "Abbrechen" stops it

    QLabel *m_status;
    QLabel *m_prompt;
    QPushButton *m_start;
    QLabel *m_barPlace;
    QProgressBar *m_bar;
    QPushButton *m_close;
};

} // namespace vtm
