// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace vtm {

// Plain FTP offers TLS only where the server does; where it does not, user name and password go
// over the network readable by anyone on the way. The user is asked before that may happen, per
// server, until they say "nicht mehr fragen" (kept in the user's settings, never in a project).

struct PlainLoginAnswer {
    bool send = false;
    bool dontAskAgain = false;
};

// The question, naming the server as typed without credentials.
QString plainLoginQuestion(const QString &server);

// Whether an upload to `server` may log in without asking: not plain ftp (ftps://, sftp://), or
// the user said "nicht mehr fragen" for this host and port.
bool plainLoginNeedsNoQuestion(const QString &server);
void rememberPlainLoginConsent(const QString &server);

// A message box with the question, "Ja", "Nein" and the box "nicht mehr fragen"; "Nein" is the default.
PlainLoginAnswer askPlainLogin(QWidget *parent, const QString &server);

} // namespace vtm
