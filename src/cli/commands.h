// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace vtm::cli {

// Exit codes shared by every command.
enum Exit : int {
    ExitOk = 0,
    ExitUsage = 1, // bad arguments, missing project file
    ExitCheckFailed = 2,
    ExitPartial = 3,    // completed, but some files failed
    ExitConnection = 4, // upload: connection, login or target folder failed
};

// Each command gets its arguments after the command name.
int runShow(const QStringList &args);
int runGenerate(const QStringList &args);
int runUpload(const QStringList &args);
int runNew(const QStringList &args);
int runAdd(const QStringList &args);

} // namespace vtm::cli
