// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/numberfield.h"

#include "ui/widgets/messageprompter.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace vtm {

// Every field added shares m_last with the group's other fields, so text accepted in one is the
// baseline for the rule in the next.
void NumberFieldGroup::add(QLineEdit *field)
{
    connect(field, &QLineEdit::textChanged, this, [this, field] { onTextChanged(field); });
}

void NumberFieldGroup::onTextChanged(QLineEdit *field)
{
    // setText below raises textChanged again; m_busy makes that nested call return at once, so the
    // rule never runs on its own output.
    if (m_busy)
        return;
    m_busy = true;
    // The rule gets the new text and the last accepted one; its result gives the text to show,
    // whether to beep and whether to select the leading zero.
    const NumberEdit edit = editNumberText(field->text(), m_last);
    m_last = edit.lastAccepted;
    if (edit.refused)
        beep();
    if (field->text() != edit.text) {
        // Keep the caret where the user typed, less what was removed.
        const int cursor = field->cursorPosition() - (field->text().size() - edit.text.size());
        field->setText(edit.text);
        // On a refusal the caret stays where setText left it; otherwise qBound keeps it within
        // 0..length, even if the rule removed text after the caret.
        if (!edit.refused)
            field->setCursorPosition(qBound(0, cursor, int(edit.text.size())));
    }
    // The first character is selected, so the next digit typed replaces it.
    if (edit.selectZero)
        field->setSelection(0, 1);
    m_busy = false;
}

namespace {

class DigitKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses are judged; every other event takes the default path.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Returning false lets these editing and navigation keys through unchanged.
            return false;
        default:
            break;
        }
        // With Ctrl, Meta or Alt held, any key that types text, any letter A to Z and Insert are
        // swallowed; this drops shortcuts such as Ctrl+V and Ctrl+Insert.
        const bool withCommand =
            key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
        const QString text = key->text();
        if (withCommand)
            return !text.isEmpty() || (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                   key->key() == Qt::Key_Insert;
        // Keys that type nothing, such as the arrows, pass.
        if (text.isEmpty())
            return false;
        // Only a single character 0 to 9 passes; "a", "-" or a text of two characters returns true
        // and is dropped.
        return !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'));
    }
};

class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *field = static_cast<QLineEdit *>(watched);
            // A focus that comes from a mouse click selects on the next event loop turn.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
                // The click that brought the focus would place the caret after us.
                QPointer<QLineEdit> guard(field);
                QTimer::singleShot(0, field, [guard] {
                    if (guard)
                        guard->selectAll();
                });
            } else {
                // Focus by Tab or by code selects at once.
                field->selectAll();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void allowDigitKeysOnly(QLineEdit *field)
{
    // The filter is a child of the field and is deleted with it.
    field->installEventFilter(new DigitKeyFilter(field));
}

void selectAllOnFocus(QLineEdit *field)
{
    field->installEventFilter(new SelectAllOnFocus(field));
}

} // namespace vtm
