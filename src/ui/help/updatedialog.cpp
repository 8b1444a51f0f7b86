#include "ui/help/updatedialog.h"

#include "imaging/sizes.h"
#include "net/downloadjob.h"
#include "project/programfolder.h"
#include "project/prompter.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

namespace {

const QString kCloseCaption = QStringLiteral("Schliessen");

const QString kChecking = QStringLiteral("Prüfe auf neue Version...");
const QString kStartPrompt = QStringLiteral(
    "Klicken Sie auf \"Start\", wenn Sie die aktuelle Version jetzt herunterladen und installieren möchten:");
const QString kCurrent = QStringLiteral("Sie verwenden die derzeit aktuellste Version (ACTVERSION).");
const QString kNewer = QStringLiteral("Es ist eine neue Version verfügbar!\n\nIhre Version: USEDVERSION\n"
                                      "Verfügbare Version: ACTVERSION\n\n"
                                      "Die Installation der aktuellen Version wird empfohlen.");
const QString kSaveQuestion =
    QStringLiteral("Während dem Update-Vorgang wird Vignettarium beendet. Möchten Sie "
                   "die vorgenommenen Änderungen zuvor noch speichern?");
const QString kNotVerifiable = QStringLiteral(
    "Die neue Version kann nicht automatisch installiert werden, weil sich ihre Herkunft nicht "
    "prüfen lässt. Bitte laden Sie sie von der Internetseite von Vignettarium herunter.");
const QString kDownloadFailed = QStringLiteral(
    "Die neue Version konnte nicht heruntergeladen werden. Bitte versuchen Sie es später noch einmal.");
const QString kChecksumMismatch =
    QStringLiteral("Die heruntergeladene Datei stimmt nicht mit der erwarteten Prüfsumme überein. Sie wird "
                   "nicht ausgeführt. Bitte versuchen Sie es später noch einmal.");
const QString kWriteFailed = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.");
const QString kStartFailed =
    QStringLiteral("Das Installationsprogramm \"%1\" konnte nicht gestartet werden.");

QString failedText(const QString &supportEmail)
{
    return QStringLiteral(
               "Die Versionsprüfung konnte nicht durchgeführt werden. Bitte versuchen Sie es später "
               "noch einmal.\n\nSollte das Problem weiterhin bestehen, kontaktieren Sie bitte ") +
           supportEmail + QLatin1Char('.');
}

bool fileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

} // namespace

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
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_status->setMargin(8);
    // A sheet in the colours of a text field, light or dark as the desktop is.
    m_status->setAutoFillBackground(true);
    m_status->setBackgroundRole(QPalette::Base);
    m_status->setForegroundRole(QPalette::Text);
    m_status->setFrameShape(QFrame::Box);
    // Room for the longest status (seven lines) at any text size.
    const QFontMetrics metrics = m_status->fontMetrics();
    m_status->setFixedWidth(std::max(380, metrics.averageCharWidth() * 62));
    m_status->setMinimumHeight(std::max(120, metrics.lineSpacing() * 7 + 2 * 8 + 2));

    m_prompt = new QLabel(kStartPrompt, this);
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
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: palette(base); border: none; }"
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
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_downloadingInstaller)
            cancelInstallerDownload();
        else
            reject();
    });
}

UpdateDialog::~UpdateDialog() = default;

QString UpdateDialog::installerPath()
{
    return programFolder() + QStringLiteral("/vtmtmp.exe");
}

QStringList UpdateDialog::installerArguments()
{
    return {QStringLiteral("/SILENT")};
}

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
    m_job->deleteLater();
    m_job = nullptr;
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
    case VersionVerdict::Newer:
        m_version = file;
        m_status->setText(QString(kNewer)
                              .replace(QLatin1String("USEDVERSION"), own)
                              .replace(QLatin1String("ACTVERSION"), file.version));
        m_prompt->setEnabled(true);
        m_start->setEnabled(true);
        break;
    }
    Q_EMIT checkFinished();
}

void UpdateDialog::start()
{
    setButtons(false, false);
    // Downloaded code runs only when both the version file and the installer came over HTTPS
    // and the installer's bytes match the checksum the version file names.
    if (!isTrustedDownloadAddress(m_settings.versionFileUrl, m_settings.allowLoopbackHttp) ||
        !isTrustedDownloadAddress(m_version.installerUrl, m_settings.allowLoopbackHttp) ||
        m_version.installerSha256.isEmpty()) {
        endStart(kNotVerifiable, false);
        return;
    }
    if (m_hooks.isModified && m_hooks.isModified()) {
        const Prompter::Answer answer = m_prompter.askYesNoCancel(kSaveQuestion);
        const bool saved = answer == Prompter::Answer::Yes && m_hooks.save && m_hooks.save();
        if (answer == Prompter::Answer::Cancel || (answer == Prompter::Answer::Yes && !saved)) {
            endStart({}, true);
            return;
        }
    }
    m_bar->setValue(0);
    m_downloadingInstaller = true;
    m_close->setText(QStringLiteral("Abbrechen"));
    m_close->setEnabled(true);
    HttpDownload::Options options;
    options.connectTimeoutMs = m_settings.connectTimeoutMs;
    options.stallTimeoutMs = m_settings.installerStallMs;
    m_job = new DownloadJob(this);
    connect(m_job, &DownloadJob::progress, this, &UpdateDialog::showProgress);
    connect(m_job, &DownloadJob::finished, this, &UpdateDialog::onInstaller);
    m_job->start(m_version.installerUrl, options);
}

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
    m_close->setEnabled(false); // until the download has stopped
    if (m_job)
        m_job->cancel();
}

void UpdateDialog::onInstaller(const HttpDownload::Result &result)
{
    m_job->deleteLater();
    m_job = nullptr;
    m_downloadingInstaller = false;
    m_close->setText(kCloseCaption);
    if (result.error == HttpDownload::Error::Cancelled) {
        m_bar->setValue(0);
        endStart({}, true);
        return;
    }
    if (!result.ok() || result.body.isEmpty()) {
        endStart(kDownloadFailed, true);
        return;
    }
    if (!matchesSha256(result.body, m_version.installerSha256)) {
        endStart(kChecksumMismatch, false);
        return;
    }
    if (!runInstaller(result.body))
        return;
    QPointer<UpdateDialog> self(this);
    if (m_hooks.quit)
        m_hooks.quit();
    // The quit was cancelled: the installer runs anyway, so the window may at least be closed.
    if (self)
        setButtons(false, true);
}

bool UpdateDialog::runInstaller(const QByteArray &bytes)
{
    const QString path = installerPath();
    if (!fileHolds(path, bytes)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            endStart(kWriteFailed.arg(path), true);
            return false;
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!QProcess::startDetached(path, installerArguments(), programFolder())) {
        endStart(kStartFailed.arg(path), true);
        return false;
    }
    return true;
}

void UpdateDialog::endStart(const QString &message, bool allowRetry)
{
    if (!message.isEmpty())
        m_prompter.warning(message);
    setButtons(allowRetry, true);
    Q_EMIT startEnded();
}

} // namespace vtm
