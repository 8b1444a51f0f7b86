// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/afterrun/ftpassistant.h"

#include "net/uploadrecord.h"

#include "generator/planmaker.h"
#include "imaging/sizes.h"
#include "net/passwordpolicy.h"
#include "net/secretstore.h"
#include "net/uploadsession.h"
#include "project/project.h"
#include "project/projectdocument.h"
#include "project/settingkeys.h"
#include "ui/afterrun/uploadsummary.h"
#include "ui/help/helpwindow.h"
#include "ui/mainwindow/settingsbinder.h"
#include "ui/widgets/elidedlabel.h"
#include "ui/widgets/livestylesheet.h"
#include "ui/widgets/messageprompter.h"
#include "ui/widgets/numberfield.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vtm {

namespace {

// Builds the status line shown under the file name and above the total bar, e.g. bytesOf(512,
// 2048) gives "512 Bytes von 2048 Bytes geladen...".
QString bytesOf(qint64 done, qint64 total)
{
    return QString::number(done) + QStringLiteral(" Bytes von ") + QString::number(total) +
           QStringLiteral(" Bytes geladen...");
}

// Share of total as a whole percent for the 0–100 bars, rounded with roundHalfEven and capped at
// 100, so a done count above total still shows a full bar; e.g. 1 of 3 bytes gives 33.33…, rounded
// to 33. A total of zero or less gives 0 and never divides.
int percent(qint64 done, qint64 total)
{
    return total > 0 ? std::min(100, roundHalfEven(100.0 * double(done) / double(total))) : 0;
}

// The range 0–100 matches what percent returns. The text is hidden, and the background follows the
// palette's base colour while the chunk takes barColour.
QProgressBar *progressBar(QWidget *parent, const char *name, const char *barColour)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    setLiveStyleSheet(bar,
                      QStringLiteral("QProgressBar { background: palette(base); border: 1px solid gray; }"
                                     "QProgressBar::chunk { background: %1; }")
                          .arg(QLatin1String(barColour)));
    return bar;
}

} // namespace

// Order matters: the askers are set before anything can ask, and buildSteps must run before the
// binder and the password fill below, because both reach widgets that only buildSteps creates.
FtpAssistant::FtpAssistant(ProjectDocument &document, const QStringList &uploadList, Prompter &prompter,
                           SecretStore &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_document(document), m_project(document.project()), m_files(uploadList), m_prompter(prompter),
      m_store(store), m_session(new UploadSession(this))
{
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("FTP-Assistent"));
    setModal(true);
    // The default password question can be replaced with setPasswordAsker. Cancel gives nullopt,
    // which stops startUpload; an empty text confirmed with OK is returned as a value. The server
    // is shown through maskedServer.
    m_askPassword = [this](const QString &server, const QString &user) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            this, QStringLiteral("FTP-Assistent"),
            QStringLiteral("Passwort für \"%1\" auf dem Server \"%2\":").arg(user, maskedServer(server)),
            QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(password) : std::nullopt;
    };
    // The default plain-login question is the message box from askPlainLogin; setPlainLoginAsker
    // can replace it.
    m_askPlainLogin = [this](const QString &server) { return askPlainLogin(this, server); };
    buildSteps();

    // The access fields are settings like those of the window, bound by the same table; showing
    // them is no edit, a change by the user is one at once (a dialog's edit).
    auto *binder = new SettingsBinder(m_document, this);
    // The binder binds the access fields of this dialog, then place writes a copy of the project's
    // settings into them.
    binder->bind({this});
    const ProjectSettings s = m_project.Settings;
    binder->place(s);
    {
        // An old project file may still hold the password; otherwise the secret store may know
        // it. Filling the field is no edit of the project.
        const QSignalBlocker quiet(m_pass);
        // The field text is empty here, so only the project's stored Pass and the secret store can
        // supply the password.
        m_pass->setText(findPassword(QString(), s.Pass, s.Server, s.User, m_store));
    }
    // This is connected only after place and the password fill, so neither initial fill reaches
    // markModified; later user edits do.
    connect(binder, &SettingsBinder::edited, &m_document, &ProjectDocument::markModified);

    // The session reports the files it will actually send, which may be fewer than the whole list
    // when only changed files go. The total then counts only those, so the total bar can still
    // reach 100%.
    connect(m_session, &UploadSession::planned, this,
            [this](const QStringList &toSend) { m_total = totalUploadSize(toSend); });
    connect(m_session, &UploadSession::fileStarted, this, &FtpAssistant::onFileStarted);
    connect(m_session, &UploadSession::fileProgress, this, &FtpAssistant::onFileProgress);
    connect(m_session, &UploadSession::fileFinished, this, &FtpAssistant::onFileFinished);
    connect(m_session, &UploadSession::finished, this, &FtpAssistant::onFinished);
    connect(m_session, &UploadSession::notice, this,
            [this](const QString &text) { m_notice->setText(text); });
    // The assistant always opens on step 0, the access data.
    showCurrentStep();
}

FtpAssistant::~FtpAssistant()
{
    // If the dialog is destroyed during an upload, onFinished never runs, so the wait cursor
    // pushed in startUpload is popped here; otherwise it would stay over the whole application.
    if (m_running)
        QApplication::restoreOverrideCursor();
}

FtpAssistant *FtpAssistant::openFor(ProjectDocument &document, const QStringList &uploadList,
                                    Prompter &prompter, SecretStore &store, QWidget *parent)
{
    // While a generation run is going on, the caller gets nullptr and no dialog is created.
    if (document.project().GenerationRunning)
        return nullptr;
    auto *assistant = new FtpAssistant(document, uploadList, prompter, store, parent);
    // The dialog deletes itself when closed, so the caller owns nothing and the returned pointer
    // is good only until then.
    assistant->setAttribute(Qt::WA_DeleteOnClose);
    assistant->setWindowModality(Qt::ApplicationModal);
    // show returns at once, unlike exec; application modality still blocks every other window.
    assistant->show();
    return assistant;
}

// A field bound by the settings table through its name; a count takes only a whole number in its
// row's range, anything else keeps the last value (shown again on the next step).
template <typename T> QLineEdit *FtpAssistant::accessField(T ProjectSettings::*field)
{
    auto *edit = new QLineEdit(this);
    // The widget name comes from the settings field, and it is by this name that the binder finds
    // the field.
    edit->setObjectName(widgetName(field));
    selectAllOnFocus(edit);
    return edit;
}

void FtpAssistant::colourNotice()
{
    // Red that reads on the dialog's background, light or dark, also after the desktop switches.
    QPalette red = palette();
    // Lightness below 128 means a dark window colour, which gets the light red (255, 140, 140). A
    // light background such as lightness 240 gets the dark red (160, 0, 0).
    red.setColor(QPalette::WindowText,
                 red.color(QPalette::Window).lightness() < 128 ? QColor(255, 140, 140) : QColor(160, 0, 0));
    m_notice->setPalette(red);
}

void FtpAssistant::changeEvent(QEvent *event)
{
    // m_notice starts as nullptr, so a palette change that arrives before buildSteps has created
    // it is passed on without colouring.
    if (event->type() == QEvent::PaletteChange && m_notice)
        colourNotice();
    QDialog::changeEvent(event);
}

void FtpAssistant::buildSteps()
{
    // On the left is a navy column with white step names; on the right are the heading, a stacked
    // page per step and the button row.
    auto *outer = new QHBoxLayout(this);
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("picSteps"));
    column->setAutoFillBackground(true);
    QPalette dark = column->palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 128));
    dark.setColor(QPalette::WindowText, Qt::white);
    column->setPalette(dark);
    auto *steps = new QVBoxLayout(column);
    const QString stepNames[2] = {QStringLiteral("Dateneingabe"), QStringLiteral("Datenübertragung")};
    for (int i = 0; i < 2; ++i) {
        m_stepNames[i] = new QLabel(stepNames[i], column);
        m_stepNames[i]->setObjectName(QStringLiteral("lblSteps(%1)").arg(i));
        steps->addWidget(m_stepNames[i]);
    }
    steps->addStretch();
    outer->addWidget(column);

    auto *right = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("FTP-Assistent"), this);
    heading->setObjectName(QStringLiteral("lblMain(0)"));
    QFont headingFont(QStringLiteral("Arial"), 12);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    right->addWidget(heading);

    // Page indexes must match m_step: page 0 holds the access data and page 1 the transfer,
    // because showCurrentStep uses m_step directly as the index.
    m_frames = new QStackedWidget(this);
    auto *access = new QWidget(m_frames);
    access->setObjectName(QStringLiteral("fraMain(0)"));
    auto *accessLayout = new QVBoxLayout(access);
    auto *intro = new QLabel(QStringLiteral("Geben Sie hier die Zugangsdaten des FTP-Servers an, auf den die "
                                            "zuletzt erstellte Galerie übertragen werden soll."),
                             access);
    intro->setObjectName(QStringLiteral("lblMain(1)"));
    intro->setWordWrap(true);
    accessLayout->addWidget(intro);
    auto *form = new QFormLayout;
    m_server = accessField(&ProjectSettings::Server);
    m_user = accessField(&ProjectSettings::User);
    m_pass = accessField(&ProjectSettings::Pass);
    m_pass->setEchoMode(QLineEdit::Password);
    m_serverDir = accessField(&ProjectSettings::ServerDir);
    m_connections = accessField(&ProjectSettings::Connections);
    // The tooltip is the help file's entry for the Connections setting.
    m_connections->setToolTip(helpEntryText(helpFilePath(), settingKey(&ProjectSettings::Connections).help));
    form->addRow(QStringLiteral("FTP-Server:"), m_server);
    form->addRow(QStringLiteral("Benutzername:"), m_user);
    form->addRow(QStringLiteral("Passwort:"), m_pass);
    form->addRow(QStringLiteral("Unterverzeichnis (optional):"), m_serverDir);
    form->addRow(QStringLiteral("Gleichzeitige Verbindungen:"), m_connections);
    // labelForField returns the label that addRow created, so hovering the label shows the same
    // help as hovering the field.
    if (auto *label = qobject_cast<QLabel *>(form->labelForField(m_connections)))
        label->setToolTip(m_connections->toolTip());
    accessLayout->addLayout(form);
    accessLayout->addStretch();
    m_frames->addWidget(access);

    auto *transfer = new QWidget(m_frames);
    transfer->setObjectName(QStringLiteral("fraMain(1)"));
    auto *transferLayout = new QVBoxLayout(transfer);
    auto *hint =
        new QLabel(QStringLiteral("Klicken Sie auf \"Start\", um den Upload-Vorgang zu starten."), transfer);
    hint->setObjectName(QStringLiteral("lblMain(7)"));
    hint->setWordWrap(true);
    transferLayout->addWidget(hint);
    m_start = new QPushButton(QStringLiteral("Start"), transfer);
    m_start->setObjectName(QStringLiteral("cmdDownload"));
    connect(m_start, &QPushButton::clicked, this, &FtpAssistant::startUpload);
    m_changed = new QLabel(transfer);
    m_changed->setObjectName(QStringLiteral("lblChanged"));
    m_onlyChanged = new QCheckBox(QStringLiteral("Nur geänderte Dateien übertragen"), transfer);
    m_onlyChanged->setObjectName(QStringLiteral("chkOnlyChanged"));
    m_stale = new QLabel(transfer);
    m_stale->setObjectName(QStringLiteral("lblStale"));
    m_stale->setWordWrap(true);
    m_stale->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_deleteStale = new QCheckBox(QStringLiteral("Diese Dateien vom Server löschen"), transfer);
    m_deleteStale->setObjectName(QStringLiteral("chkDeleteStale"));
    transferLayout->addWidget(m_changed);
    transferLayout->addWidget(m_onlyChanged);
    transferLayout->addWidget(m_stale);
    transferLayout->addWidget(m_deleteStale);
    transferLayout->addWidget(m_start, 0, Qt::AlignLeft);
    // Room for the byte counts of large files; a long file name is shortened in its middle.
    const int statusWidth =
        fontMetrics().horizontalAdvance(QStringLiteral("8888888888 Bytes von 8888888888 Bytes geladen..."));
    m_file = new ElidedLabel(transfer);
    // The elided file-name label is slot 0, so the loop below names and sizes it along with the
    // per-file line (1) and the total line (2).
    m_upload[0] = m_file;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            m_upload[i] = new QLabel(transfer);
        m_upload[i]->setObjectName(QStringLiteral("lblUpload(%1)").arg(i));
        m_upload[i]->setMinimumWidth(statusWidth);
    }
    m_stepBar = progressBar(transfer, "WizardProgressBarStep", "rgb(2, 50, 217)");
    m_totalBar = progressBar(transfer, "WizardProgressBarTotal", "rgb(0, 0, 128)");
    transferLayout->addWidget(m_upload[0]);
    transferLayout->addWidget(m_upload[1]);
    transferLayout->addWidget(m_stepBar);
    transferLayout->addWidget(m_upload[2]);
    transferLayout->addWidget(m_totalBar);
    m_connectionsUsed = new QLabel(transfer);
    m_connectionsUsed->setObjectName(QStringLiteral("lblConnections"));
    transferLayout->addWidget(m_connectionsUsed);
    m_notice = new QLabel(transfer);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    // This first colouring runs once m_notice exists; later changes come through changeEvent.
    colourNotice();
    transferLayout->addWidget(m_notice);
    m_summary = new QLabel(transfer);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The summary stays hidden until showSummary fills it after an upload.
    m_summary->hide();
    transferLayout->addWidget(m_summary);
    transferLayout->addStretch();
    m_frames->addWidget(transfer);
    right->addWidget(m_frames, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_previous = new QPushButton(QStringLiteral("< Zurück"), this);
    m_previous->setObjectName(QStringLiteral("cmdPrevious"));
    m_next = new QPushButton(QStringLiteral("Weiter >"), this);
    m_next->setObjectName(QStringLiteral("cmdNext"));
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this, Enter could land on Abbrechen when it has focus as an auto-default button.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    connect(m_next, &QPushButton::clicked, this, [this] {
        // Next and Previous clamp m_step to the two steps, 0 and 1.
        m_step = std::min(m_step + 1, 1);
        showCurrentStep();
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        m_step = std::max(m_step - 1, 0);
        showCurrentStep();
    });
    // This goes to the reject override, which during an upload only asks the session to cancel.
    connect(m_cancel, &QPushButton::clicked, this, &FtpAssistant::reject);
    // The layout sets the least size, so that larger text sizes widen the window; a fixed
    // minimum width would stand in its place.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
}

void FtpAssistant::showCurrentStep()
{
    for (int i = 0; i < 2; ++i) {
        QFont font = m_stepNames[i]->font();
        // Only the current step's name is bold and only its page is enabled, so the hidden page's
        // fields take no input.
        font.setBold(i == m_step);
        m_stepNames[i]->setFont(font);
        m_frames->widget(i)->setEnabled(i == m_step);
    }
    m_frames->setCurrentIndex(m_step);
    // An entry the field does not accept is replaced by the project's stored count on every step
    // change, e.g. when moving to step 1.
    if (!m_connections->hasAcceptableInput())
        m_connections->setText(QString::number(m_project.Settings.Connections));
    // Next works only on step 0 and Previous only on step 1. The default button, which Enter
    // presses, moves to Start on the transfer step.
    m_next->setEnabled(m_step == 0);
    m_next->setDefault(m_step == 0);
    m_previous->setEnabled(m_step == 1);
    m_start->setDefault(m_step == 1);
    if (m_step == 1)
        showChanges();
    if (m_step == 1)
        m_start->setFocus();
    else
        m_server->setFocus();
}

UploadJob FtpAssistant::jobFromFields(const QString &password) const
{
    UploadJob job;
    // Server, user and folder come from the fields as typed, while the save folder, file list and
    // connection count come from the project and the run.
    job.server = m_server->text();
    job.user = m_user->text();
    job.password = password;
    job.serverFolder = normaliseServerFolder(m_serverDir->text());
    job.saveDir = m_project.Settings.SaveDir;
    job.files = m_files;
    // The entry page is the gallery plan's first index page, built from the current settings and
    // picture count.
    job.entryPage =
        makeGalleryPlan(m_project.Settings, int(m_project.Pictures.size())).layout.indexPagePath(1);
    job.caFile = m_caFile;
    job.connections = uploadConnections(m_project.Settings);

    // The upload record is always used. Whether only changed files go, and whether stale ones are
    // deleted, follows the two check boxes.
    job.useRecord = true;
    job.onlyChanged = m_onlyChanged->isChecked();
    job.deleteStale = m_deleteStale->isChecked();
    return job;
}

// What the record of earlier uploads to this server says before anything is sent; the server
// itself is asked after "Start".
void FtpAssistant::showChanges()
{
    // No password is needed here: the plan reads only the local record, not the server.
    const UploadJob job = jobFromFields(QString());
    const UploadPlan plan = planUpload(job, UploadRecord::load(job));
    // Without a record every file counts as changed, e.g. "12 von 12". With one, the plan's
    // changed count is shown.
    m_changed->setText(QStringLiteral("%1 von %2 Dateien haben sich geändert")
                           .arg(plan.recordExists ? plan.changed.size() : m_files.size())
                           .arg(m_files.size()));
    // Sending only changed files is offered, and preselected, only when a record exists.
    m_onlyChanged->setEnabled(plan.recordExists);
    m_onlyChanged->setChecked(plan.recordExists);
    const bool stale = !plan.stale.isEmpty();
    m_stale->setVisible(stale);
    m_deleteStale->setVisible(stale);
    // Deleting stale files is unchecked again on every visit, so it always needs the user's own
    // tick.
    m_deleteStale->setChecked(false);
    if (stale)
        m_stale->setText(QStringLiteral("Diese Dateien früherer Uploads gehören nicht mehr zur Galerie:\n") +
                         plan.stale.join(QLatin1Char('\n')));
}

void FtpAssistant::startUpload()
{
    // A second click during a running upload does nothing.
    if (m_running)
        return;
    const QString folder = normaliseServerFolder(m_serverDir->text());
    // The normalised folder is written back into the field, which the binder stores in the
    // project.
    m_serverDir->setText(folder); // stored, and marked modified when it changed

    const QString server = m_server->text();
    const QString user = m_user->text();
    QString password = findPassword(m_pass->text(), m_project.Settings.Pass, server, user, m_store);
    // A password is asked for only when none was found, a user name is given and it is not
    // "anonymous". Declining leaves nothing started.
    if (password.isEmpty() && !user.isEmpty() && user != QLatin1String("anonymous")) {
        const std::optional<QString> asked = m_askPassword ? m_askPassword(server, user) : std::nullopt;
        if (!asked)
            return;
        password = *asked;
    }
    // Refusing the plain-FTP question also returns before any button is disabled.
    if (!loginMayGoOut(server, password))
        return;
    // Kept by the desktop's store when one runs; the project file never gets it.
    if (!password.isEmpty() && m_store.writePassword(server, user, password) &&
        !m_project.Settings.Pass.isEmpty()) {
        m_project.Settings.Pass.clear();
        m_document.markModified(); // so that the next save empties an old file's Pass
    }

    m_start->setEnabled(false);
    m_previous->setEnabled(false);
    m_running = true;
    // The wait cursor is pushed here and popped in onFinished, or in the destructor if the dialog
    // goes first.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The choices are frozen while the upload runs.
    m_onlyChanged->setEnabled(false);
    m_deleteStale->setEnabled(false);
    const UploadJob job = jobFromFields(password);
    m_connectionsUsed->setText(
        job.connections == 1
            ? QStringLiteral("Übertragung über 1 Verbindung")
            : QStringLiteral("Übertragung über %1 Verbindungen gleichzeitig").arg(job.connections));
    // This is a first total over all files; the planned signal may replace it with the size of the
    // files really sent.
    m_total = totalUploadSize(m_files);
    m_done = 0;
    // From here the session drives the dialog through its signals; m_running stays true until
    // onFinished.
    m_session->start(job);
}

void FtpAssistant::onFileStarted(int, const QString &path, qint64 size)
{
    // The size is kept for onFileFinished, which counts the whole file into m_done.
    m_currentSize = size;
    m_file->setTextParts(uploadFileName(path), QStringLiteral(" wird geladen..."));
    m_upload[1]->setText(QStringLiteral("0 von ") + QString::number(size) +
                         QStringLiteral(" Bytes geladen..."));
    m_stepBar->setValue(0);
}

void FtpAssistant::onFileProgress(qint64 done, qint64 size)
{
    m_upload[1]->setText(bytesOf(done, size));
    // A file of size 0 leaves the step bar as onFileStarted set it.
    if (size > 0)
        m_stepBar->setValue(percent(done, size));
    // The total includes the bytes of the file in flight: with 300 bytes done earlier and 350 of a
    // 700-byte file, the total shows 650 of 1000, which is 65%.
    showTotal(done);
}

void FtpAssistant::onFileFinished(int, const QString &, bool)
{
    m_stepBar->setValue(100);
    m_upload[1]->setText(bytesOf(m_currentSize, m_currentSize));
    // The whole file is counted whether it succeeded or not, so the total keeps advancing past
    // failed files.
    m_done += m_currentSize;
    m_currentSize = 0;
    showTotal(0);
}

void FtpAssistant::showTotal(qint64 doneInCurrentFile)
{
    const qint64 done = m_done + doneInCurrentFile;
    m_upload[2]->setText(bytesOf(done, m_total));
    m_totalBar->setValue(percent(done, m_total));
}

void FtpAssistant::onFinished(const UploadResult &result)
{
    m_running = false;
    // This pops the cursor pushed in startUpload.
    QApplication::restoreOverrideCursor();
    if (result.status == UploadResult::Status::ConnectionFailed) {
        QString message = connectionFailureMessage(m_server->text());
        // A refused host key adds the session's detail text to the message.
        if (result.hostKeyRefused)
            message += QStringLiteral("\n\n") + result.detail;
        m_prompter.error(message);
        Q_EMIT uploadFinished(result);
        // A connection failure closes the dialog through QDialog::reject, bypassing the override's
        // cancel handling.
        QDialog::reject();
        return;
    }
    if (!result.failedFiles.isEmpty())
        m_prompter.warning(QStringLiteral("Folgende Dateien konnten nicht übertragen werden:\n\n") +
                           result.failedFiles.join(QLatin1Char('\n')));
    // On any other outcome the window stays open with the summary.
    showSummary(result);
    Q_EMIT uploadFinished(result);
}

// A finished upload used to close the window without a word; it stays open with what it did
// until the user closes it.
void FtpAssistant::showSummary(const UploadResult &result)
{
    m_summary->setText(uploadSummary(result));
    m_summary->show();
    m_start->setEnabled(false);
    m_previous->setEnabled(false);
    // Cancel is enabled again, since reject during the run disabled it; it now closes the window.
    m_cancel->setEnabled(true);
    m_cancel->setText(QStringLiteral("Schließen"));
    m_cancel->setDefault(true);
    m_cancel->setFocus();
}

bool FtpAssistant::loginMayGoOut(const QString &server, const QString &password)
{
    // An empty password sends no secret, and servers that need no question (not plain FTP, or
    // already allowed) pass straight through.
    if (password.isEmpty() || plainLoginNeedsNoQuestion(server))
        return true;
    const PlainLoginAnswer answer = m_askPlainLogin ? m_askPlainLogin(server) : PlainLoginAnswer{};
    // Consent is remembered only for a Yes with "nicht mehr fragen" ticked.
    if (answer.send && answer.dontAskAgain)
        rememberPlainLoginConsent(server);
    return answer.send;
}

void FtpAssistant::reject()
{
    // During an upload, Abbrechen and Escape only request a cancel. The dialog stays until
    // onFinished, and the button is disabled against repeated clicks.
    if (m_running) {
        m_session->requestCancel();
        m_cancel->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void FtpAssistant::closeEvent(QCloseEvent *event)
{
    // Closing the window during an upload is ignored and turned into a cancel request.
    if (m_running) {
        m_session->requestCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace vtm
