// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/messageprompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace vtm {

// Every box of this class carries this caption, whatever its message.
static const QString kTitle = QStringLiteral("Vignettarium");

void MessageBoxPrompter::warning(const QString &text)
{
    QMessageBox::warning(m_parent, kTitle, text);
}
void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox::critical(m_parent, kTitle, text);
}
void MessageBoxPrompter::information(const QString &text)
{
    QMessageBox::information(m_parent, kTitle, text);
}

Prompter::Answer MessageBoxPrompter::askYesNoCancel(const QString &text)
{
    // Yes is the default button, so Enter answers Yes.
    const auto answer = QMessageBox::question(
        m_parent, kTitle, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return Answer::Yes;
    if (answer == QMessageBox::No)
        return Answer::No;
    // Any answer other than Yes or No, the box closed without a choice included, counts as Cancel.
    return Answer::Cancel;
}

void DesktopOpener::openDocument(const QString &pathOrUrl)
{
    // An absolute path becomes a file URL; any other text is read as a URL as written, so a
    // relative path is not resolved against the working folder.
    const QUrl url = QFileInfo(pathOrUrl).isAbsolute() ? QUrl::fromLocalFile(pathOrUrl) : QUrl(pathOrUrl);
    // The result of openUrl is ignored, so a failure to open tells the user nothing.
    QDesktopServices::openUrl(url);
}

void beep()
{
    QApplication::beep();
}

} // namespace vtm
