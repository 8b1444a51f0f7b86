// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/failure.h"

// Warnings show; the rest only when asked for (QT_LOGGING_RULES="vtm.net.info=true"): the user
// reads the German sentence.
Q_LOGGING_CATEGORY(vtmImaging, "vtm.imaging", QtWarningMsg)
Q_LOGGING_CATEGORY(vtmGenerator, "vtm.generator", QtWarningMsg)
Q_LOGGING_CATEGORY(vtmNet, "vtm.net", QtWarningMsg)

namespace vtm {

QString failureLine(const Failure &failure)
{
    // The path is left out when the reason already names it: path "a.jpg" with reason "a.jpg
    // fehlt" gives just the reason. An empty path also gives the reason alone.
    if (failure.path.isEmpty() || failure.reason.contains(failure.path))
        return failure.reason;
    return failure.path + QLatin1String(": ") + failure.reason;
}

QString failureList(const QList<Failure> &failures, int shown)
{
    QString text;
    // Each line begins with a break, so a non-empty result starts with '\n'. With 12 failures and
    // shown 10, ten lines follow and then "... und 2 weitere.".
    for (qsizetype i = 0; i < failures.size() && i < shown; ++i)
        text += QLatin1Char('\n') + failureLine(failures[i]);
    if (failures.size() > shown)
        text += QStringLiteral("\n... und %1 weitere.").arg(failures.size() - shown);
    return text;
}

void logFailureDetail(const QLoggingCategory &category, const Failure &failure)
{
    if (!failure.detail.isEmpty())
        qCWarning(category).noquote() << failure.path << failure.detail;
}

} // namespace vtm
