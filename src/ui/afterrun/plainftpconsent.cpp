// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/afterrun/plainftpconsent.h"

#include "net/ftpupload.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace vtm {

namespace {

// This user-settings group holds one true flag per host and port that may take an unencrypted
// login.
const QString kGroup = QStringLiteral("FTP/UnverschluesseltErlaubt");

QSettings userSettings()
{
    // The flags sit in a per-user INI file, so a consent holds across every project of the same
    // user.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
}

// One entry per host and port, whatever the field's spelling ("host", "ftp://host:21").
QString serverKey(const ServerAddress &address)
{
    // Port 0 is taken as the FTP default, 21, so "MyHost" and "myhost:21" both give "myhost_21",
    // while "myhost:2121" gives "myhost_2121".
    return address.host.toLower() + QLatin1Char('_') + QString::number(address.port == 0 ? 21 : address.port);
}

} // namespace

QString plainLoginQuestion(const QString &server)
{
    // The server is shown through maskedServer.
    return QStringLiteral("Der Server \"%1\" wird über FTP angesprochen. Bietet er keine Verschlüsselung "
                          "an, gehen Benutzername und Passwort unverschlüsselt über das Netz und können "
                          "unterwegs mitgelesen werden.\n\nTrotzdem übertragen?")
        .arg(maskedServer(server));
}

bool plainLoginNeedsNoQuestion(const QString &server)
{
    const ServerAddress address = parseServerAddress(server);
    // An address that cannot be parsed, or any protocol other than plain FTP, never asks. A
    // missing flag reads as false, so the question is asked.
    if (!address.valid || address.protocol != ServerAddress::Protocol::Ftp)
        return true;
    return userSettings().value(kGroup + QLatin1Char('/') + serverKey(address)).toBool();
}

void rememberPlainLoginConsent(const QString &server)
{
    const ServerAddress address = parseServerAddress(server);
    // An unparseable address stores nothing.
    if (!address.valid)
        return;
    QSettings settings = userSettings();
    settings.setValue(kGroup + QLatin1Char('/') + serverKey(address), true);
}

PlainLoginAnswer askPlainLogin(QWidget *parent, const QString &server)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("FTP-Assistent"), plainLoginQuestion(server),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("dlgPlainLogin"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nein"));
    // No is the default, so Enter declines.
    box.setDefaultButton(QMessageBox::No);
    auto *again = new QCheckBox(QStringLiteral("nicht mehr fragen"), &box);
    again->setObjectName(QStringLiteral("chkDontAskAgain"));
    box.setCheckBox(again);
    const bool send = box.exec() == QMessageBox::Yes;
    // dontAskAgain is true only together with Yes, so a ticked box followed by No remembers
    // nothing.
    return {send, send && again->isChecked()};
}

} // namespace vtm
