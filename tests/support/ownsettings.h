// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace vtm::test {

// ctest runs test processes side by side; one that remembers a folder or a window size must not
// change what another reads, so each process keeps its user settings in a folder of its own.
inline std::unique_ptr<QTemporaryDir> ownUserSettings()
{
    auto folder = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->path());
    return folder;
}

} // namespace vtm::test
