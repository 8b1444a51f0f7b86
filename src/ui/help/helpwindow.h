// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace vtm {

class DocumentOpener;
class Prompter;

// The entry of help.dat that explains the control of this name, or -1 when it has none.
int helpEntryFor(const QString &objectName);
// The entry of a control as it stands in its window: a dialog's own buttons have entries of their
// own, the rest are found by name.
int helpEntryOf(const QWidget *control);
// The widget whose entry explains `widget` in `window`: the widget itself or the nearest group
// around it that has an entry; nullptr when none has.
QWidget *explainedBy(QWidget *widget, const QWidget *window);

// Stands in help.dat for the names of the picture types the program reads.
inline constexpr QLatin1StringView kPictureTypesTag("%BILDTYPEN%");

// Entry `entry` (line `entry`, counted from 0) of the help file with each "CRLF" turned into a
// line break and kPictureTypesTag named; empty when the file or the line is missing. The file is UTF-8, or
// Windows-1252 when it is not valid UTF-8.
QString helpEntryText(const QString &helpFile, int entry);

// help.dat and the HTML help beside the program.
QString helpFilePath();
QString htmlHelpPath();
void openHtmlHelp(DocumentOpener &opener);

// The client size of the assistant window.
inline constexpr QSize kHelpWindowSize(171, 399);
// The size it opens at: kHelpWindowSize, made wide enough that the title bar shows
// "Vignettarium-Assistent" whole beside its close button (at 171 pixels it read "Vign… ent").
QSize helpWindowSize();

// The assistant beside the main window: one read-only text.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner);
    void setText(const QString &text);
    QString text() const;
    // Closes without counting as the user's choice (switched off in the menu, program ends).
    void closeSilently();

Q_SIGNALS:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPlainTextEdit *m_text;
    bool m_silent = false;
};

// Follows the pointer over the main window and shows the help entry of the control under it
// while switched on. Reacts to mouse-move events only, so nothing runs while the pointer rests.
class ContextHelp : public QObject {
    Q_OBJECT
public:
    // The prompter is asked for anew each time, so the window may change it later.
    using PrompterSource = std::function<Prompter &()>;
    ContextHelp(QWidget *mainWindow, PrompterSource prompter, QObject *parent = nullptr);
    ContextHelp(QWidget *mainWindow, Prompter &prompter, QObject *parent = nullptr);
    ~ContextHelp() override;

    bool isSwitchedOn() const { return m_on; }
    // Off closes the assistant; on shows it at the next pointer move over a control with help.
    void setSwitchedOn(bool on);

    // Shows entry `entry` in the assistant, opening it beside the main window if needed.
    void showEntry(int entry);

    // The open assistant, or null.
    HelpWindow *window() const { return m_window; }

    // The message shown when the user closes the assistant.
    static QString closedMessage();

Q_SIGNALS:
    // The user closed the assistant; it is switched off now (the menu's check mark follows).
    void switchedOffByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool explainsIn(const QWidget *window) const;
    void pointerOver(QWidget *widget);
    void closeWindow();
    void onClosedByUser();

    QWidget *m_main;
    PrompterSource m_prompter;
    QPointer<HelpWindow> m_window;
    QPointer<QWidget> m_lastControl;
    bool m_on = true;
};

} // namespace vtm
