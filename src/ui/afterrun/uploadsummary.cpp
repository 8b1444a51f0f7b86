// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/afterrun/uploadsummary.h"

#include <QLocale>

namespace vtm {

namespace {

// Exactly one gets the singular "1 Datei"; every other count, zero included, is formatted by the
// default QLocale and followed by "Dateien", so 0 reads "0 Dateien" and, in a German locale, 1500
// reads "1.500 Dateien".
QString files(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 Datei") : QLocale().toString(n) + QStringLiteral(" Dateien");
}

} // namespace

// Only a Cancelled status gets the "abgebrochen" heading; every other status reads as a finished
// upload.
QString uploadSummary(const UploadResult &result)
{
    const QString heading = result.status == UploadResult::Status::Cancelled
                                ? QStringLiteral("Die Übertragung wurde abgebrochen.")
                                : QStringLiteral("Die Übertragung ist beendet.");
    // The four counts are the sizes of the result's lists. The extra line follows only when stale
    // outnumbers deleted: stale 5 and deleted 2 add "… belassen: 3 Dateien", while stale 2 and
    // deleted 2 add nothing.
    QString text =
        heading + QLatin1Char('\n') + QStringLiteral("Gesendet: ") + files(result.sent.size()) +
        QLatin1Char('\n') + QStringLiteral("Unverändert auf dem Server: ") + files(result.skipped.size()) +
        QLatin1Char('\n') + QStringLiteral("Vom Server entfernt: ") + files(result.deleted.size()) +
        QLatin1Char('\n') + QStringLiteral("Nicht übertragen: ") + files(result.failedFiles.size());
    // Files of earlier uploads that stay on the server because the user did not agree to remove them.
    if (const qsizetype kept = result.stale.size() - result.deleted.size(); kept > 0)
        text += QLatin1Char('\n') +
                QStringLiteral("Nicht mehr zur Galerie gehörig, auf dem Server belassen: ") + files(kept);
    return text;
}

} // namespace vtm
