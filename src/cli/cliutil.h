// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/project.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace vtm::cli {

void printLine(FILE *stream, const QString &text);
// "vignettarium-cli: " and the text on stderr.
void printError(const QString &text);

// What `COMMAND --help` prints: the call, what it does, its options, the environment variables
// it reads; the exit codes shared by every command are added.
struct CommandHelp {
    const char *usage;       // "generate PROJEKT [--save-dir DIR]"
    const char *summary;     // one or two sentences
    const char *options;     // "  --save-dir DIR  ...\n" lines, may be empty
    const char *environment; // "  SOURCE_DATE_EPOCH  ...\n" lines, may be empty
};

// Parses a command's arguments (after the command name) against the options added to `parser`;
// --help, --version and "--" (end of the options) are known to every command. Returns the exit
// code when the call is answered already: the help or the version printed, or the option at
// fault named on stderr. Otherwise the caller reads the options and positional arguments.
std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &args,
                                    const CommandHelp &help);
void printUsageError(const CommandHelp &help);
// An unknown option's name as QCommandLineParser gives it ("bogus"), as the user typed it
// ("-bogus" or "--bogus").
QString typedOption(const QStringList &args, const QString &name);

// Makes the gallery's target folder when it is missing and its parent folder exists; a typo
// higher up stays an error instead of growing a tree of folders. False after naming the reason.
bool makeTargetFolder(const QString &path);

// The environment variables, described once for every command that reads them.
extern const char *const kGenerateEnvironmentHelp;
extern const char *const kFtpPasswordHelp;

// Loads the project named on the command line; empty after printing the reason otherwise.
std::optional<Project> loadProjectArgument(const QString &argument);

// Whether stderr is a terminal (the progress bar's place) or a log.
bool stderrIsTerminal();

} // namespace vtm::cli
