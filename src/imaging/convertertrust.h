// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vtm {

// Which external converter programs the user of this machine lets the program start. A project
// file may come from anyone and names its converter; the program runs only a path that the user
// confirmed. The confirmations live in the user's settings, never in a project.

// The path as confirmations compare it: absolute and clean.
QString converterKey(const QString &program);

// Whether the user's settings hold a confirmation for `program`.
bool converterConfirmed(const QString &program);
// Records the user's confirmation of `program` in the user's settings.
void confirmConverter(const QString &program);

// Whether `program` is among `paths` (as converterKey compares them).
bool converterListed(const QString &program, const QStringList &paths);

// The paths of the environment variable VIGNETTARIUM_ALLOW_CONVERTER, separated by ':'.
QStringList convertersAllowedByEnvironment();

// The window's question before a converter runs for the first time.
QString confirmConverterQuestion(const QString &program);
// Why a run without anyone to ask does not start an unconfirmed converter.
QString unconfirmedConverterMessage(const QString &program);

} // namespace vtm
