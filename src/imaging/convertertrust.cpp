// SPDX-License-Identifier: GPL-3.0-or-later
#include "convertertrust.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace vtm {

namespace {

// The confirmed paths live as one string list under the key "ExternalConverter/Confirmed", which
// the functions below build from these two names.
const QString kGroup = QStringLiteral("ExternalConverter");
const QString kKey = QStringLiteral("Confirmed");

// The desktop program and the command-line program share one settings file.
std::unique_ptr<QSettings> userSettings()
{
    // Each call opens the INI file in the user scope again, so a list one process writes is what
    // the other program reads. The object is destroyed at the end of the caller's statement, which
    // writes changed values out.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Vignettarium"), QStringLiteral("Vignettarium"));
}

QStringList confirmedConverters()
{
    // An empty list when nothing was ever confirmed.
    return userSettings()->value(kGroup + QLatin1Char('/') + kKey).toStringList();
}

} // namespace

QString converterKey(const QString &program)
{
    // A blank or all-whitespace name yields an empty key, and converterListed never matches an
    // empty key.
    if (program.trimmed().isEmpty())
        return {};
    // Relative paths are resolved against the current working directory, and cleanPath drops "."
    // and ".." parts and doubled separators. For example, "bin/../conv" and "./conv" give the same
    // key.
    return QDir::cleanPath(QFileInfo(program).absoluteFilePath());
}

bool converterListed(const QString &program, const QStringList &paths)
{
    const QString key = converterKey(program);
    if (key.isEmpty())
        return false;
    for (const QString &path : paths) {
        // Every listed entry is keyed again, so entries from the environment or settings match
        // however they were spelled.
        if (converterKey(path) == key)
            return true;
    }
    return false;
}

bool converterConfirmed(const QString &program)
{
    return converterListed(program, confirmedConverters());
}

void confirmConverter(const QString &program)
{
    QStringList confirmed = confirmedConverters();
    // Already listed: nothing is written, so the list keeps no duplicates. Otherwise the clean key
    // is stored, not the name as given.
    if (converterListed(program, confirmed))
        return;
    confirmed << converterKey(program);
    userSettings()->setValue(kGroup + QLatin1Char('/') + kKey, confirmed);
}

QStringList convertersAllowedByEnvironment()
{
    // An unset variable gives an empty list. SkipEmptyParts drops the gaps left by "::" or a
    // trailing ':'.
    return qEnvironmentVariable("VIGNETTARIUM_ALLOW_CONVERTER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString confirmConverterQuestion(const QString &program)
{
    // Both %1 placeholders take the program name.
    return QStringLiteral("Das Projekt lässt die Bilder vom Programm \"%1\" umwandeln. Dieses Programm "
                          "wurde auf diesem Rechner noch nicht freigegeben. Starten Sie es nur, wenn "
                          "Sie ihm vertrauen: ein Projekt aus fremder Hand kann jedes Programm "
                          "nennen.\r\n\r\nSoll \"%1\" jetzt und künftig als Umwandlungsprogramm "
                          "gestartet werden?")
        .arg(program);
}

QString unconfirmedConverterMessage(const QString &program)
{
    return QStringLiteral("Das Umwandlungsprogramm \"%1\" ist auf diesem Rechner nicht freigegeben und "
                          "wird nicht gestartet. Geben Sie es mit --allow-converter \"%1\" oder in der "
                          "Umgebungsvariablen VIGNETTARIUM_ALLOW_CONVERTER frei, oder bestätigen Sie es "
                          "einmal im Programm Vignettarium.")
        .arg(program);
}

} // namespace vtm
