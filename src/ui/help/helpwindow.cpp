// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpwindow.h"

#include "imaging/picturetypes.h"
#include "project/programfolder.h"
#include "project/prompter.h"
#include "project/settingkeys.h"
#include "project/textdecode.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace vtm {

namespace {

QHash<QString, int> tableOf(std::initializer_list<std::pair<const char *, int>> pairs)
{
    QHash<QString, int> result;
    for (const auto &[name, entry] : pairs)
        result.insert(QString::fromLatin1(name), entry);
    return result;
}

const QHash<QString, int> &entryTable()
{
    // The entries of the settings' own widgets and their labels are in the settings table.
    static const QHash<QString, int> table = tableOf({
        {"cmdDir", 0},          {"lstGFX", 1},        {"lblCountPics", 2},
        {"imgPreview", 4},      {"Frame3", 5},        {"picTextColor", 21},
        {"lblChoose(17)", 21},  {"picBGColor", 24},   {"cmdBG", 25},
        {"Frame15", 26},        {"Frame18", 27},      {"cmdPattern", 37},
        {"Frame10", 40},        {"cmdCreateGal", 41}, {"txtPicProp(0)", 46},
        {"txtPicProp(1)", 47},  {"Frame9", 49},       {"chkCaptionsOnAdd", 58},
        {"chkFullRebuild", 59},
    });
    return table;
}

// The dialogs' own buttons, named by their window: an "Abbrechen" does something else in each.
const QHash<QString, int> &dialogEntryTable()
{
    static const QHash<QString, int> table = tableOf({
        {"frmJSSettings/cmdOK", 73},
        {"frmJSSettings/cmdCancel", 74},
        {"frmFTP/chkOnlyChanged", 79},
        {"frmFTP/cmdDownload", 80},
        {"frmFTP/cmdPrevious", 81},
        {"frmFTP/cmdNext", 82},
        {"frmFTP/cmdCancel", 83},
        {"frmFTP/chkDeleteStale", 84},
        {"frmDialog/optMain(0)", 85},
        {"frmDialog/optMain(1)", 86},
        {"frmDialog/optMain(2)", 87},
        {"frmDialog/cmdOK", 88},
        {"frmDialog/cmdCancel", 89},
        {"frmDialog/cmdFailedList", 90},
        {"frmInfo/cmdClose", 91},
        {"frmUpdate/cmdStartUpdate", 92},
        {"frmUpdate/cmdClose", 93},
    });
    return table;
}

// Parts of composite controls (a list's viewport, a spin box's line edit) carry no name or a
// "qt_" name; the control they belong to is the first named widget above them.
bool isNamedControl(const QWidget *widget)
{
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

int helpEntryFor(const QString &objectName)
{
    const int setting = settingHelpEntry(objectName);
    return setting >= 0 ? setting : entryTable().value(objectName, -1);
}

int helpEntryOf(const QWidget *control)
{
    const QWidget *window = control->window();
    if (window && window->objectName() != QLatin1String("frmMain")) {
        const int own =
            dialogEntryTable().value(window->objectName() + QLatin1Char('/') + control->objectName(), -1);
        if (own >= 0)
            return own;
    }
    return helpEntryFor(control->objectName());
}

QWidget *explainedBy(QWidget *widget, const QWidget *window)
{
    // A control without an entry of its own is explained by the group it stands in (an option of
    // "Sprache" by the group's entry).
    QWidget *control = widget;
    while (control && control != window && !(isNamedControl(control) && helpEntryOf(control) >= 0))
        control = control->parentWidget();
    return control == window ? nullptr : control;
}

QString helpEntryText(const QString &helpFile, int entry)
{
    if (entry < 0)
        return {};
    QFile file(helpFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = decodeFileText(file.readAll());
    qsizetype start = 0;
    for (int line = 0; line < entry; ++line) {
        start = text.indexOf(QLatin1Char('\n'), start);
        if (start < 0)
            return {};
        ++start;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    QString line = text.mid(start, end - start);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    line.replace(QLatin1String("CRLF"), QLatin1String("\n"));
    return line.replace(kPictureTypesTag, readablePictureTypeNames());
}

QString helpFilePath()
{
    return programFolder() + QStringLiteral("/help.dat");
}

QString htmlHelpPath()
{
    return programFolder() + QStringLiteral("/help/index.html");
}

void openHtmlHelp(DocumentOpener &opener)
{
    opener.openDocument(htmlHelpPath());
}

QSize helpWindowSize()
{
    // The title bar's font is the desktop's; the application font stands in for it. The rest is
    // room for the window's icon, its close button and the window manager's margins.
    const QFontMetrics metrics(QApplication::font());
    const int title = metrics.horizontalAdvance(QStringLiteral("Vignettarium-Assistent"));
    return {std::max(kHelpWindowSize.width(), title + 4 * metrics.height() + 24), kHelpWindowSize.height()};
}

HelpWindow::HelpWindow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Vignettarium-Assistent"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(helpWindowSize());

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtWizard"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    m_text->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

void HelpWindow::setText(const QString &text)
{
    m_text->setPlainText(text);
}

QString HelpWindow::text() const
{
    return m_text->toPlainText();
}

void HelpWindow::closeSilently()
{
    m_silent = true;
    close();
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Only the window system's close (the title bar's button, Alt+F4) is the user's choice; a
    // close from code, such as QApplication::closeAllWindows() when the program ends, is not.
    if (!m_silent && event->spontaneous())
        Q_EMIT closedByUser();
}

ContextHelp::ContextHelp(QWidget *mainWindow, Prompter &prompter, QObject *parent)
    : ContextHelp(
          mainWindow, [&prompter]() -> Prompter & { return prompter; }, parent)
{
}

ContextHelp::ContextHelp(QWidget *mainWindow, PrompterSource prompter, QObject *parent)
    : QObject(parent), m_main(mainWindow), m_prompter(std::move(prompter))
{
    // Application-wide, because a move over a control without mouse tracking reaches only the
    // application's filters, and controls added to the window later are covered too.
    qApp->installEventFilter(this);
}

ContextHelp::~ContextHelp()
{
    qApp->removeEventFilter(this);
    closeWindow();
}

QString ContextHelp::closedMessage()
{
    return QStringLiteral(
        "Der Vignettarium-Assistent wird deaktiviert. Möchten Sie ihn wieder nutzen, so "
        "aktivieren Sie einfach den Eintrag \"Vignettarium-Assistent anzeigen\" im Menü \"?\".");
}

void ContextHelp::setSwitchedOn(bool on)
{
    m_on = on;
    m_lastControl = nullptr;
    if (!on)
        closeWindow();
}

void ContextHelp::showEntry(int entry)
{
    if (!m_on)
        return;
    if (!m_window) {
        m_window = new HelpWindow(m_main);
        connect(m_window, &HelpWindow::closedByUser, this, &ContextHelp::onClosedByUser);
        const QRect mainFrame = m_main->frameGeometry();
        m_window->move(mainFrame.x() + mainFrame.width(), mainFrame.y());
        m_window->show();
        // The keyboard stays where the user works: the main window, or the dialog open over it.
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->activateWindow();
        else
            m_main->activateWindow();
    }
    m_window->setText(helpEntryText(helpFilePath(), entry));
}

bool ContextHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A control that tracks the mouse and ignores the move hands it on to its parent; only
        // the widget that lies under the pointer itself counts.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (explainsIn(widget->window()) && !widget->childAt(at))
            pointerOver(widget);
    } else if (watched == m_main && event->type() == QEvent::Hide && !event->spontaneous()) {
        closeWindow(); // the main window closes: the assistant goes without a word
    }
    return false;
}

bool ContextHelp::explainsIn(const QWidget *window) const
{
    // The main window and the program's own dialogs over it; not Qt's file dialogs, not the
    // assistant itself.
    if (window == m_main)
        return true;
    return window && window != m_window.data() && window->objectName().startsWith(QLatin1String("frm")) &&
           window->objectName() != QLatin1String("frmWizard") && window->parentWidget() &&
           window->parentWidget()->window() == m_main;
}

void ContextHelp::pointerOver(QWidget *widget)
{
    if (!m_on)
        return;
    QWidget *control = explainedBy(widget, widget->window());
    if (!control) {
        m_lastControl = nullptr; // the assistant keeps its text
        return;
    }
    const int entry = helpEntryOf(control);
    // Read once per control entered, not on every pixel the pointer moves.
    if (control == m_lastControl && m_window)
        return;
    m_lastControl = control;
    showEntry(entry);
}

void ContextHelp::closeWindow()
{
    if (m_window) {
        m_window->closeSilently();
        m_window->deleteLater();
        m_window = nullptr;
    }
    m_lastControl = nullptr;
}

void ContextHelp::onClosedByUser()
{
    m_prompter().information(closedMessage());
    m_on = false;
    m_lastControl = nullptr;
    if (m_window) {
        m_window->deleteLater();
        m_window = nullptr;
    }
    Q_EMIT switchedOffByUser();
}

} // namespace vtm
