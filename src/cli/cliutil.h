#pragma once

#include "project/project.h"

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

// True when the arguments ask for help; the help is then printed on stdout.
bool helpAnswered(const QStringList &args, const CommandHelp &help);
void printUsageError(const CommandHelp &help);

// The environment variables, described once for every command that reads them.
extern const char *const kGenerateEnvironmentHelp;
extern const char *const kFtpPasswordHelp;

// Loads the project named on the command line; empty after printing the reason otherwise.
std::optional<Project> loadProjectArgument(const QString &argument);

// Whether stderr is a terminal (the progress bar's place) or a log.
bool stderrIsTerminal();

} // namespace vtm::cli
