// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Opens a web address in the browser.
    std::function<void(const QString &)> openAddress;
};

// The version check: fetches the version file when first shown and tells whether a newer version
// exists, what changed and where to get it. It never runs anything it downloaded: "Start" saves a
// package that the release key signed into the download folder for the package manager, or,
// without such a package, opens the download page. Downloads run on a worker thread, so the
// window stays responsive.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(const UpdateSettings &settings, UpdateHooks hooks, Prompter &prompter,
                 QWidget *parent = nullptr);
    ~UpdateDialog() override;

    void reject() override;

Q_SIGNALS:
    // The version check is done and the window shows its outcome.
    void checkFinished();
    // "Start" has ended: the package saved, the page opened, or refused, failed or cancelled.
    void startEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkForUpdate();
    void onVersionFile(const HttpDownload::Result &result);
    void start();
    void onInstaller(const HttpDownload::Result &result);
    bool savePackage(const QByteArray &bytes, QString *path);
    bool offersSignedPackage() const;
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
