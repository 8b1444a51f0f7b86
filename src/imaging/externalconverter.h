// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sizes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace vtm {

// Arguments after the program for a picture sized by `rule`: source, "/resample=(w,h)",
// "/convert=target". The program is given the fields' texts and sizes by their aspect itself, so
// `sourceSize` is used in percent mode only.
QStringList externalConversionArguments(const SizeRule &rule, const QString &source, const QString &target,
                                        QSize sourceSize);
// The same, probing the source's size from its header in percent mode. Empty with a German
// reason when that size cannot be read.
std::optional<QStringList> externalConversionArguments(const SizeRule &rule, const QString &source,
                                                       const QString &target, QString *error);
// The command line as one text, for messages and tests.
QString externalCommandLine(const QString &program, const QStringList &arguments);

// Starts converter processes without a shell and remembers them, so that a run can wait
// until their pictures are written. Processes still running when the object goes keep running.
// Use it from one thread at a time.
class ExternalConverter {
public:
    explicit ExternalConverter(QString program);
    ~ExternalConverter();
    ExternalConverter(const ExternalConverter &) = delete;
    ExternalConverter &operator=(const ExternalConverter &) = delete;

    // Starts one conversion that should write `outputPath`. False with a German reason when
    // the program could not be started.
    bool start(const QStringList &arguments, const QString &outputPath, QString *error = nullptr);
    // Waits until every started process has ended or `msecs` have passed; true when all ended.
    bool waitForAll(int msecs);
    // Waits until the processes started for `outputPath` have ended or `msecs` have passed;
    // true when they ended.
    bool waitFor(const QString &outputPath, int msecs);
    // Outputs of started conversions that do not exist (yet) or are empty.
    QStringList missingOutputs() const;
    // At most this many conversions run at once (default: the number of cores); `start` waits
    // for one to end first, but no longer than a minute for a program that hangs.
    void setMaxRunning(int count);

private:
    struct Private;
    Private *d;
};

} // namespace vtm
