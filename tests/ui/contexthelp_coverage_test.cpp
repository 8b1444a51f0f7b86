// SPDX-License-Identifier: GPL-3.0-or-later
// Hovering the newer boxes left the assistant's old text: every control of the main window, on
// every tab, and of every dialog of the program has an entry of help.dat that explains it, its
// own or that of the group it stands in.
#include "everywindow.h"
#include "testsupport.h"
#include "ui/help/helpwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

// What a user points at to learn what it does; labels and frames only carry the controls.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) && qobject_cast<const QComboBox *>(w->parentWidget()))
        return false; // the editor inside a combo box is the combo box
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           w->inherits("vtm::ColorSwatch");
}

} // namespace

TEST(ContextHelp, EveryControlOfEveryWindowHasItsEntry)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    int controls = 0;
    test::visitEveryWindow([&](const test::WindowView &view) {
        // Qt's own file dialogs and the assistant itself are no windows it explains.
        const QString window = view.window->objectName();
        if (!window.startsWith(QLatin1String("frm")) || window == QLatin1String("frmWizard"))
            return;
        for (QWidget *w : view.window->findChildren<QWidget *>()) {
            if (!w->isVisible() || !isControl(w) || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++controls;
            const std::string where = view.name.toStdString() + ": " + w->metaObject()->className() + " " +
                                      w->objectName().toStdString();
            const QWidget *explaining = explainedBy(w, view.window);
            ASSERT_NE(explaining, nullptr) << where;
            const QString text = helpEntryText(helpFilePath(), helpEntryOf(explaining));
            EXPECT_FALSE(text.trimmed().isEmpty())
                << where << " (entry of " << explaining->objectName().toStdString() << ")";
        }
    });
    EXPECT_GT(controls, 60);
}
