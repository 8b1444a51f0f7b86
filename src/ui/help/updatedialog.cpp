// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/updatedialog.h"

#include "imaging/sizes.h"
#include "net/downloadjob.h"
#include "net/releasesignature.h"
#include "project/programfolder.h"
#include "project/prompter.h"
#include "ui/widgets/livestylesheet.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

namespace {

// The close button starts with this caption and gets it back in onInstaller after showing
// "Abbrechen" during a download.
const QString kCloseCaption = QStringLiteral("Schliessen");

const QString kChecking = QStringLiteral("Prüfe auf neue Version...");
const QString kDownloadPrompt =
    QStringLiteral("Klicken Sie auf \"Start\", wenn Sie die aktuelle Version jetzt herunterladen möchten:");
const QString kPagePrompt = QStringLiteral(
    "Klicken Sie auf \"Start\", wenn Sie die Download-Seite der aktuellen Version jetzt öffnen möchten:");
// ACTVERSION and USEDVERSION are placeholders. onVersionFile fills them with plain text
// replacement, not arg().
const QString kCurrent = QStringLiteral("Sie verwenden die derzeit aktuellste Version (ACTVERSION).");
const QString kNewer = QStringLiteral("Es ist eine neue Version verfügbar!\n\nIhre Version: USEDVERSION\n"
                                      "Verfügbare Version: ACTVERSION\n\n"
                                      "Die Installation der aktuellen Version wird empfohlen.");
const QString kChanges = QStringLiteral("\n\nNeu in dieser Version:");
// %1 becomes the download page from the settings.
const QString kWhereToGet = QStringLiteral(
    "\n\nHaben Sie Vignettarium über die Paketverwaltung Ihres Systems installiert, erhalten Sie die "
    "neue Version dort. Sonst finden Sie sie auf %1");
const QString kDownloadFailed = QStringLiteral(
    "Die neue Version konnte nicht heruntergeladen werden. Bitte versuchen Sie es später noch einmal.");
const QString kBadSignature =
    QStringLiteral("Die heruntergeladene Datei trägt keine gültige Signatur von Vignettarium und wurde "
                   "verworfen. Bitte laden Sie die neue Version von %1 herunter.");
const QString kWriteFailed = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.");
const QString kSaved = QStringLiteral(
    "Die neue Version wurde heruntergeladen, ihre Signatur geprüft und als \"%1\" gespeichert.\n\n"
    "Installieren Sie sie mit der Paketverwaltung, zum Beispiel:\nsudo apt install \"%1\"");

// The support address comes from the settings and is appended as it stands, followed by a full
// stop.
QString failedText(const QString &supportEmail)
{
    return QStringLiteral(
               "Die Versionsprüfung konnte nicht durchgeführt werden. Bitte versuchen Sie es später "
               "noch einmal.\n\nSollte das Problem weiterhin bestehen, kontaktieren Sie bitte ") +
           supportEmail + QLatin1Char('.');
}

} // namespace

// Prompt and Start stay disabled until a newer version is found. The version check does not start
// here but at the first show.
UpdateDialog::UpdateDialog(const UpdateSettings &settings, UpdateHooks hooks, Prompter &prompter,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings), m_hooks(std::move(hooks)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Auf neue Version prüfen"));

    auto *statusBox = new QLabel(this);
    m_status = statusBox;
    m_status->setObjectName(QStringLiteral("lblUpdate(1)"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText); // the notes come from the server
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setMargin(8);
    // A sheet in the colours of a text field, light or dark as the desktop is.
    m_status->setAutoFillBackground(true);
    m_status->setBackgroundRole(QPalette::Base);
    m_status->setForegroundRole(QPalette::Text);
    m_status->setFrameShape(QFrame::Box);
    // Room for the longest status (seven lines) at any text size.
    const QFontMetrics metrics = m_status->fontMetrics();
    // The width is at least 380 pixels or 62 average characters. The height is seven lines plus
    // the 8-pixel margin above and below, plus 2 more: with a line spacing of 16 that gives
    // 16*7+16+2 = 130, which beats the floor of 120.
    m_status->setFixedWidth(std::max(380, metrics.averageCharWidth() * 62));
    m_status->setMinimumHeight(std::max(120, metrics.lineSpacing() * 7 + 2 * 8 + 2));

    m_prompt = new QLabel(kPagePrompt, this);
    m_prompt->setObjectName(QStringLiteral("lblUpdate(0)"));
    m_prompt->setWordWrap(true);
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(QStringLiteral("cmdStartUpdate"));
    m_start->setAutoDefault(false);

    m_barPlace = new QLabel(this);
    m_barPlace->setObjectName(QStringLiteral("lblProgBarPos"));
    m_barPlace->hide();
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("UpdateProgressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(16);
    setLiveStyleSheet(m_bar, QStringLiteral("QProgressBar { background: palette(base); border: none; }"
                                            "QProgressBar::chunk { background: rgb(0, 0, 128); }"));

    m_close = new QPushButton(kCloseCaption, this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setDefault(true);

    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_prompt, 1);
    startRow->addWidget(m_start, 0, Qt::AlignBottom);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addLayout(startRow);
    layout->addWidget(m_barPlace);
    layout->addWidget(m_bar);
    layout->addLayout(closeRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_prompt->setEnabled(false);
    m_start->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &UpdateDialog::start);
    // While the package downloads, this button reads "Abbrechen" and stops the download rather
    // than closing the dialog.
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_downloadingInstaller)
            cancelInstallerDownload();
        else
            reject();
    });
}

UpdateDialog::~UpdateDialog() = default;

// m_checkStarted makes the check run once, at the first show, so the dialog is already visible
// while it waits. A later show does not check again.
void UpdateDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_checkStarted) {
        m_checkStarted = true;
        checkForUpdate();
    }
}

void UpdateDialog::reject()
{
    // Escape and the title bar's button are refused while "Start" runs; during the download
    // the button "Abbrechen" stops it, so that a stray key does not throw a long download away.
    if (!m_close->isEnabled() || m_downloadingInstaller)
        return;
    // A version check still running is cancelled before the dialog closes.
    if (m_job)
        m_job->cancel();
    QDialog::reject();
}

void UpdateDialog::setButtons(bool startEnabled, bool closeEnabled)
{
    m_start->setEnabled(startEnabled);
    m_close->setEnabled(closeEnabled);
}

void UpdateDialog::checkForUpdate()
{
    // The version file is capped at 64 KiB, and versionTimeoutMs serves as both its total and its
    // stall limit. The result arrives in onVersionFile.
    m_bar->setValue(0);
    m_status->setText(kChecking);
    HttpDownload::Options options;
    options.connectTimeoutMs = m_settings.connectTimeoutMs;
    options.totalTimeoutMs = m_settings.versionTimeoutMs;
    options.stallTimeoutMs = m_settings.versionTimeoutMs;
    options.maxBytes = 64 * 1024;
    m_job = new DownloadJob(this);
    connect(m_job, &DownloadJob::finished, this, &UpdateDialog::onVersionFile);
    m_job->start(m_settings.versionFileUrl, options);
}

void UpdateDialog::onVersionFile(const HttpDownload::Result &result)
{
    // The job is deleted later because this slot runs inside its finished signal. Clearing m_job
    // keeps reject from cancelling a job that has already ended.
    m_job->deleteLater();
    m_job = nullptr;
    // A failed download is not parsed; an empty VersionFile goes to compareVersions instead.
    const VersionFile file = result.ok() ? parseVersionFile(result.body) : VersionFile{};
    const QString own = QString::fromLatin1(kVersion);
    switch (compareVersions(file.version, own)) {
    case VersionVerdict::Failed:
        m_status->setText(failedText(m_settings.supportEmail));
        break;
    case VersionVerdict::Current:
        // A released version older than ours means ours is the newest; name the one in use.
        m_status->setText(QString(kCurrent).replace(QLatin1String("ACTVERSION"), own));
        break;
    // m_version is kept for start(). Changes are listed as bullets, so {"A","B"} appends "\n\nNeu
    // in dieser Version:\n• A\n• B". The prompt offers the download only when offersSignedPackage
    // holds, and the page otherwise.
    case VersionVerdict::Newer: {
        m_version = file;
        QString text = QString(kNewer)
                           .replace(QLatin1String("USEDVERSION"), own)
                           .replace(QLatin1String("ACTVERSION"), file.version);
        if (!file.changes.isEmpty())
            text += kChanges + QStringLiteral("\n• ") + file.changes.join(QStringLiteral("\n• "));
        m_status->setText(text + kWhereToGet.arg(m_settings.downloadPage));
        m_prompt->setText(offersSignedPackage() ? kDownloadPrompt : kPagePrompt);
        m_prompt->setEnabled(true);
        m_start->setEnabled(true);
        break;
    }
    }
    // Emitted for every verdict, after the status text is set.
    Q_EMIT checkFinished();
}

// All three must hold: a non-empty signature, a release key of exactly 32 bytes, and an installer
// address that isTrustedDownloadAddress accepts. If any one fails, Start opens the download page
// instead.
bool UpdateDialog::offersSignedPackage() const
{
    return !m_version.signature.isEmpty() && m_settings.releaseKey.size() == 32 &&
           isTrustedDownloadAddress(m_version.installerUrl, m_settings.allowLoopbackHttp);
}

void UpdateDialog::start()
{
    // A package without the release key's signature is never fetched: the download page, reached
    // in the browser, is the place to get it then.
    if (!offersSignedPackage()) {
        if (m_hooks.openAddress)
            m_hooks.openAddress(m_settings.downloadPage);
        Q_EMIT startEnded();
        return;
    }
    // Both buttons go off, then Close comes back as "Abbrechen". m_downloadingInstaller sends its
    // click to cancelInstallerDownload and makes reject ignore Escape and the title bar's button.
    setButtons(false, false);
    m_bar->setValue(0);
    m_downloadingInstaller = true;
    m_close->setText(QStringLiteral("Abbrechen"));
    m_close->setEnabled(true);
    HttpDownload::Options options;
    // Only connect and stall limits are set here, so a slow but steady download is not cut off.
    options.connectTimeoutMs = m_settings.connectTimeoutMs;
    options.stallTimeoutMs = m_settings.installerStallMs;
    m_job = new DownloadJob(this);
    connect(m_job, &DownloadJob::progress, this, &UpdateDialog::showProgress);
    connect(m_job, &DownloadJob::finished, this, &UpdateDialog::onInstaller);
    m_job->start(m_version.installerUrl, options);
}

// With 2,000,000 bytes expected, 500,000 received gives 25. 2,100,000 received is clamped to
// 2,000,000, which gives 100. When the length is unknown (0 or less), the bar keeps its value.
void UpdateDialog::showProgress(qint64 received)
{
    const qint64 expected = m_version.installerLength;
    if (expected <= 0)
        return;
    // More bytes than announced fill the bar; it never runs past its end.
    m_bar->setValue(
        std::min(100, roundHalfEven(100.0 * double(std::min(received, expected)) / double(expected))));
}

void UpdateDialog::cancelInstallerDownload()
{
    // Close stays off until onInstaller reports the end, where endStart turns it back on.
    m_close->setEnabled(false); // until the download has stopped
    if (m_job)
        m_job->cancel();
}

void UpdateDialog::onInstaller(const HttpDownload::Result &result)
{
    m_job->deleteLater();
    m_job = nullptr;
    m_downloadingInstaller = false;
    // The caption is restored before any outcome is handled, so every branch below ends with
    // "Schliessen".
    m_close->setText(kCloseCaption);
    // A cancel resets the bar and shows no message, and Start stays available for another try.
    if (result.error == HttpDownload::Error::Cancelled) {
        m_bar->setValue(0);
        endStart({}, true);
        return;
    }
    if (!result.ok() || result.body.isEmpty()) {
        endStart(kDownloadFailed, true);
        return;
    }
    // The signature is checked on the bytes in memory before anything is written, so a rejected
    // package never reaches the download folder. After a bad signature Start stays off.
    if (!verifyEd25519(result.body, m_version.signature, m_settings.releaseKey)) {
        endStart(kBadSignature.arg(m_settings.downloadPage), false);
        return;
    }
    QString path;
    // path is set even when saving fails, so the warning names the intended file.
    if (!savePackage(result.body, &path)) {
        endStart(kWriteFailed.arg(path), true);
        return;
    }
    m_prompter.information(kSaved.arg(path));
    endStart({}, false);
}

// Saved for the package manager, never marked executable and never started.
bool UpdateDialog::savePackage(const QByteArray &bytes, QString *path)
{
    *path =
        QDir(m_settings.downloadFolder).filePath(packageFileName(m_version.installerUrl, m_version.version));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial package at path. The folder is created before the file is opened.
    QSaveFile file(*path);
    if (!QDir().mkpath(m_settings.downloadFolder) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // The permissions are read and write for the owner and read for everyone else, with no execute
    // bits. A failure here also counts as a failed save.
    return QFile::setPermissions(*path,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// A warning appears only for a non-empty message. Close is always re-enabled, and startEnded fires
// for every outcome, as it also does in start()'s page branch.
void UpdateDialog::endStart(const QString &message, bool allowRetry)
{
    if (!message.isEmpty())
        m_prompter.warning(message);
    setButtons(allowRetry, true);
    Q_EMIT startEnded();
}

} // namespace vtm
