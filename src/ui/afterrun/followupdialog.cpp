// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/afterrun/followupdialog.h"

#include "generator/generationrun.h"
#include "net/secretstore.h"
#include "project/inifile.h"
#include "project/numbertext.h"
#include "project/project.h"
#include "project/projectdocument.h"
#include "project/prompter.h"
#include "project/settingkeys.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/afterrun/jssettingsdialog.h"
#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

namespace vtm {

// Files that failed to be written are left out of the upload list. For example, upload {a, b} with
// b failed gives {a}. failedFiles keeps every failure entry, duplicates included.
RunOutcome runOutcomeFrom(const GenerationReport &report)
{
    RunOutcome outcome;
    outcome.pageCount = report.pageCount;
    outcome.firstIndexPage = report.firstIndexPage;
    QSet<QString> failed;
    for (const Failure &file : report.failures) {
        outcome.failedFiles << file.path;
        failed.insert(file.path);
    }
    for (const QString &file : report.uploadList)
        if (!failed.contains(file))
            outcome.uploadList << file;
    return outcome;
}

// Three quarters of the available width of the parent's screen, or of the primary screen without a
// parent, and 1000 when no screen is found. For example, 1920 gives 1440.
static int widestText(QWidget *parent)
{
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() * 3 / 4 : 1000;
}

// The dialog is made wide enough for the sentence and the whole path on one line, for the path
// alone on the next line when that is too wide: wrapped, a path breaks right after its first '/'.
// Only a path wider than most of the screen is broken.
static QString followUpText(const QString &firstPage, const QFontMetrics &metrics, QWidget *parent)
{
    const QString sentence = QStringLiteral("Sie finden die Galerie unter dem Pfad");
    const QString path = QLatin1Char('"') + firstPage + QLatin1Char('"');
    const QString question = QStringLiteral("\n\nWas möchten Sie als Nächstes tun?");
    // Strictly narrower than the limit: a line exactly as wide as the limit puts the path on its
    // own line.
    if (metrics.horizontalAdvance(sentence + QLatin1Char(' ') + path) < widestText(parent))
        return sentence + QLatin1Char(' ') + path + question;
    return sentence + QLatin1Char('\n') + path + question;
}

void showFollowUp(ProjectDocument &document, const GenerationReport &report, Prompter &prompter,
                  DocumentOpener &opener, SecretStore &store, QWidget *parent)
{
    // The dialog lives on the stack and exec() blocks. The references captured by the FTP lambda
    // are therefore used only while they are still in scope.
    FollowUpDialog dialog(
        document, runOutcomeFrom(report), opener,
        [&document, &prompter, &store, parent](const QStringList &uploadList) {
            FtpAssistant::openFor(document, uploadList, prompter, store, parent);
        },
        parent);
    dialog.exec();
}

void connectAfterRunDialogs(MainWindow &window, GenerationController &generation, SecretStore &store)
{
    // window and store are captured by reference, so both must outlive the generation controller's
    // handler.
    generation.setCompletedHandler([&window, &store](const GenerationReport &report) {
        showFollowUp(window.document(), report, window.prompter(), window.opener(), store, &window);
    });
    window.setPopupSettingsHook([&window] { JsSettingsDialog(window.document(), &window).exec(); });
}

// An unsaved project has no file to read, so it starts at option 0.
int storedFollowUpChoice(const QString &projectFile)
{
    if (projectFile.isEmpty())
        return 0;
    const SettingKey &key = settingKey(&ProjectSettings::optDialog);
    const QString stored =
        readIniValue(projectFile, QLatin1String(key.section), QLatin1String(key.key), QStringLiteral("0"));
    // The number at the start of the value, its fraction dropped; anything else counts as 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto match = number.match(stored);
    // For example, "1.5" gives 1, " -3" gives -3 and "abc" gives 0. Out-of-range results are
    // clamped to option 0 by the constructor.
    return match.hasMatch() ? wholeNumber(match.captured(1)).value_or(0) : 0;
}

FollowUpDialog::FollowUpDialog(ProjectDocument &document, const RunOutcome &outcome, DocumentOpener &opener,
                               FtpOpener openFtp, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_document(document), m_project(document.project()), m_outcome(outcome), m_opener(opener),
      m_openFtp(std::move(openFtp))
{
    setObjectName(QStringLiteral("frmDialog"));
    setWindowTitle(QStringLiteral("Vignettarium"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // A run counts as complete only when no file failed. This picks the title and whether the
    // failure row is shown.
    const bool complete = outcome.failedFiles.isEmpty();
    auto *title = new QLabel(complete ? QStringLiteral("Die Galerie wurde erfolgreich erstellt.")
                                      : QStringLiteral("Die Galerie wurde erstellt, aber nicht vollständig."),
                             this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("lblDialog"));
    text->setWordWrap(true);
    text->setText(followUpText(outcome.firstIndexPage, text->fontMetrics(), parent));
    // The minimum width is the widest line plus 2 pixels, capped at widestText. Together with the
    // fixed size constraint, the dialog is just wide enough to show each line without wrapping.
    int lineWidth = 0;
    for (const QString &line : text->text().split(QLatin1Char('\n')))
        lineWidth = std::max(lineWidth, text->fontMetrics().horizontalAdvance(line) + 2);
    text->setMinimumWidth(std::min(lineWidth, widestText(parent)));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);

    if (!complete) {
        auto *row = new QHBoxLayout;
        const qsizetype n = outcome.failedFiles.size();
        auto *failed = new QLabel(n == 1 ? QStringLiteral("1 Datei konnte nicht geschrieben werden.")
                                         : QString::number(n) + QStringLiteral(" Dateien konnten nicht "
                                                                               "geschrieben werden."),
                                  this);
        failed->setObjectName(QStringLiteral("lblFailed"));
        auto *list = new QPushButton(QStringLiteral("Liste anzeigen..."), this);
        list->setObjectName(QStringLiteral("cmdFailedList"));
        // Without this, pressing Enter could open the failure list instead of triggering OK.
        list->setAutoDefault(false);
        connect(list, &QPushButton::clicked, this, &FollowUpDialog::showFailedFiles);
        row->addWidget(failed, 1);
        row->addWidget(list);
        layout->addLayout(row);
    }

    const QString captions[3] = {QStringLiteral("Galerie in Browser anzeigen"),
                                 QStringLiteral("Galerie per FTP auf Server übertragen"),
                                 QStringLiteral("Nichts")};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(captions[i], this);
        m_options[i]->setObjectName(QStringLiteral("optMain(%1)").arg(i));
        // The filter lets a double-click on any option choose it and close the dialog.
        m_options[i]->installEventFilter(this);
        layout->addWidget(m_options[i]);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The choice of the saved project file, not of the open one: a new project starts at 0.
    m_project.Settings.optDialog = storedFollowUpChoice(m_project.ProjectFile);
    const int choice = m_project.Settings.optDialog;
    // A stored value outside 0..2, such as -3 or 5, checks the first option.
    m_options[choice >= 0 && choice <= 2 ? choice : 0]->setChecked(true);
    ok->setFocus();
}

bool FollowUpDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QRadioButton *option : m_options)
            if (watched == option) {
                option->setChecked(true);
                accept();
                // Returning true stops the radio button from handling the double-click as well.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void FollowUpDialog::accept()
{
    int choice = 0;
    // The loop stops at 2 without checking m_options[2], so "Nichts" is taken whenever neither of
    // the first two is checked.
    while (choice < 2 && !m_options[choice]->isChecked())
        ++choice;
    // The document is marked modified only when the choice differs from the stored one.
    if (m_project.Settings.optDialog != choice) {
        m_project.Settings.optDialog = choice;
        m_document.markModified();
    }
    // The dialog is hidden before the chosen action runs, so the browser or the FTP assistant
    // opens without this modal dialog on screen.
    QDialog::accept();
    // Choice 2 does nothing. Choice 1 does nothing when no FTP opener was given.
    if (choice == 0)
        m_opener.openDocument(m_outcome.firstIndexPage);
    else if (choice == 1 && m_openFtp)
        m_openFtp(m_outcome.uploadList);
}

void FollowUpDialog::showFailedFiles()
{
    QDialog list(this);
    list.setObjectName(QStringLiteral("frmFailedFiles"));
    list.setWindowTitle(QStringLiteral("Nicht geschriebene Dateien"));
    auto *layout = new QVBoxLayout(&list);
    // One path per line. No wrapping is set, so a long path stays on one line and scrolls
    // sideways.
    auto *text = new QPlainTextEdit(m_outcome.failedFiles.join(QLatin1Char('\n')), &list);
    text->setObjectName(QStringLiteral("txtFailedFiles"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &list);
    connect(buttons, &QDialogButtonBox::rejected, &list, &QDialog::reject);
    layout->addWidget(buttons);
    list.resize(560, 300);
    list.exec();
}

} // namespace vtm
