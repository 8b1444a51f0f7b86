// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/project.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace vtm {

// The open project and whether it holds changes that are not saved yet. Every change of that
// state goes through here, so that whoever shows or asks about it can follow one signal.
class ProjectDocument : public QObject {
    Q_OBJECT
public:
    explicit ProjectDocument(QObject *parent = nullptr) : QObject(parent) {}

    Project &project() { return m_project; }
    const Project &project() const { return m_project; }
    bool isModified() const { return m_project.Modified; }

    // An edit in the window: counts only once a project is placed, not while it is being placed.
    void markEdited();
    // A change that counts whenever it happens, such as a dialog's OK.
    void markModified();
    // After a load or a save the project matches its file.
    void markSaved();

    // A colour as its field holds the text: the pages take the text unchanged, while the setting
    // keeps the value that "text to value" made of it. Nothing until a text is typed or placed.
    void setTypedColour(int ProjectSettings::*field, const QString &text);
    std::optional<QString> typedColour(int ProjectSettings::*field) const;

Q_SIGNALS:
    // The project took a change (it may have been modified before already).
    void changed();
    void modifiedChanged(bool modified);

private:
    Project m_project;
    QList<std::pair<int ProjectSettings::*, QString>> m_typedColours;
};

} // namespace vtm
