// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vtm::test {

struct CliOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program lies beside the test binary when ctest does not say where.
inline QString cliProgramPath()
{
    return qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
           QStringLiteral("/vignettarium-cli");
}

// Runs vignettarium-cli, from `workingDir` when given, and waits for its end.
inline CliOutcome
runCliProgram(const QStringList &arguments, const QString &workingDir = {},
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(cliProgramPath(), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vtm::test
