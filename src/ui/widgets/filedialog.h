// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vtm {

// The open/save dialog a window shares with its parts. Its settings keep their values from one
// use to the next; each caller sets what it needs, then reads the results.
class FileDialog {
public:
    enum class Kind { Open, Save };

    // What a dialog implementation is asked and answers: the chosen full paths, or an empty
    // list on cancel. Tests replace the real dialog with a scripted one.
    struct Request {
        Kind kind;
        QWidget *owner;
        QString title, filter, initDir, defaultExt, fileName;
        int filterIndex;
        bool fileMustExist, allowMultiselect, overwritePrompt;
        bool executablesOnly = false;
    };
    using Backend = std::function<QStringList(const Request &)>;

    // Settings
    QString DialogTitle;
    QString Filter; // "description|pattern;pattern|description|pattern|"
    int FilterIndex = 0;
    QString InitDir;
    QString DefaultExt;
    QString FileName; // before: proposed name; after a choice: the chosen full path
    bool Flag_Explorer = true;
    bool Flag_FileMustExist = false;
    bool Flag_AllowMultiselect = false;
    bool Flag_OverwritePrompt = false;
    // A program is asked for (programs carry no suffix on this system): only a file this user may
    // run counts as chosen; for Open.
    bool Flag_ExecutablesOnly = false;

    // Results
    QString FileTitle;
    QString FilePath; // folder of the choice without trailing '/'
    QStringList FileList;
    bool MultiSelect = false;

    void ShowOpen(QWidget *owner) { show(Kind::Open, owner); }
    void ShowSave(QWidget *owner) { show(Kind::Save, owner); }

    // The "desc|pattern|" form as name filters for a Qt dialog.
    static QStringList nameFilters(const QString &filter);
    // The filter of every picture dialog: all readable types, then each type on its own; the
    // clips only where they are wanted (the picture list), not for a button or a background.
    enum class Clips { Left, Offered };
    static QString pictureFilter(Clips clips = Clips::Left);

    void setBackend(Backend backend); // empty: the real dialog
    void resetForTest();              // every setting and result back to a fresh instance's

private:
    void show(Kind kind, QWidget *owner);
    Backend m_backend;
};

// The folder browse dialog: the instruction text above the folder tree, the window titled
// `Caption`, `DefaultPath` selected. Returns the chosen folder or "" on cancel.
class FolderDialog {
public:
    struct Request {
        QWidget *owner;
        QString caption, instruction, defaultPath;
    };
    using Backend = std::function<QString(const Request &)>;
    QString Caption;
    QString DefaultPath;
    QString BrowseForFolder(QWidget *owner, const QString &instruction);
    void setBackend(Backend backend); // empty: the real dialog

private:
    Backend m_backend;
};

} // namespace vtm
