// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One vocabulary for what went wrong with one file, shared by the generation run, the upload and
// both front-ends. The reason is the German sentence the user reads; the detail is what a
// library said (libjpeg's or curl's text), for the log, never shown in place of the reason.

#include <QList>
#include <QLoggingCategory>
#include <QString>

namespace vtm {

struct Failure {
    QString path;
    QString reason;
    QString detail{};
    bool operator==(const Failure &) const = default;
};

// "path: reason", or the reason alone when it names the path already.
QString failureLine(const Failure &failure);

// One line per failure, each after a line break: the first `shown`, then "... und N weitere.".
QString failureList(const QList<Failure> &failures, int shown = 10);

// Sends the failure's detail, if any, to the category's log with the path it belongs to.
void logFailureDetail(const QLoggingCategory &category, const Failure &failure);

} // namespace vtm

Q_DECLARE_LOGGING_CATEGORY(vtmImaging)
Q_DECLARE_LOGGING_CATEGORY(vtmGenerator)
Q_DECLARE_LOGGING_CATEGORY(vtmNet)
