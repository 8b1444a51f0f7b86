// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window under test: its own program folder, a scripted prompter and opener, scripted
// file and folder dialogs, and the project of a new user already placed.

#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/filedialog.h"

#include "fakes.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vtm::test {

// Each test gets a new window whose file and folder dialogs, prompter and opener answer from the
// fixture's fields, with a new user's project placed and shown.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>();
        // Records every file request and answers with the queued lists in order; with the queue
        // empty it returns an empty list.
        window->fileDialog().setBackend([this](const FileDialog::Request &r) {
            fileRequests.append(r);
            if (fileAnswers.empty())
                return QStringList();
            const QStringList a = fileAnswers.front();
            fileAnswers.pop_front();
            return a;
        });
        // Records every folder request and answers each with folderAnswer, which is empty unless a
        // test sets it.
        window->folderDialog().setBackend([this](const FolderDialog::Request &r) {
            folderRequests.append(r);
            return folderAnswer;
        });
        window->setPrompter(&prompter);
        window->setOpener(&opener);
        window->applyValues(newProject());
        window->show();
    }
    // The window goes before the fixture's members, so its pointers to prompter and opener never
    // dangle.
    void TearDown() override { window.reset(); }

    Project newProject() const
    {
        Project p;
        // The defaults are rooted in the fixture's temporary program folder.
        p.Settings = defaultSettings(folder.path());
        return p;
    }

    template <class T = QWidget> T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        // A missing control adds a non-fatal failure and returns null, so the test goes on.
        if (!w)
            ADD_FAILURE() << "no control " << name;
        return w;
    }
    QLineEdit *edit(const char *name) const { return find<QLineEdit>(name); }
    QCheckBox *box(const char *name) const { return find<QCheckBox>(name); }

    void showTab(int index) { window->tabs()->setCurrentIndex(index); }

    // A click where the user would click: on the box's indicator or the option's circle.
    static void click(QAbstractButton *button)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        // A check box is clicked on its indicator; any other button on the radio indicator's
        // rectangle.
        const bool isCheck = qobject_cast<QCheckBox *>(button) != nullptr;
        const QRect r = button->style()->subElementRect(
            isCheck ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
        QTest::mouseClick(button, Qt::LeftButton, {}, r.center());
    }

    TempProgramFolder folder;
    ScriptedPrompter prompter;
    RecordingOpener opener;
    QList<FileDialog::Request> fileRequests;
    // Queued answers for file dialogs, taken front first.
    std::deque<QStringList> fileAnswers;
    QList<FolderDialog::Request> folderRequests;
    QString folderAnswer;
    // Declared last, the window is also destroyed before the other members.
    std::unique_ptr<MainWindow> window;
};

} // namespace vtm::test
