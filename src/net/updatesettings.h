// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// The product's addresses. The reserved .example domain stands in until the real server exists.
inline constexpr const char *kProductSite = "https://www.vignettarium.example/";
inline constexpr const char *kProductFaq = "https://www.vignettarium.example/faq.html";
inline constexpr const char *kSupportEmail = "support@vignettarium.example";
inline constexpr const char *kVersionFileUrl = "https://www.vignettarium.example/download/version.dat";
inline constexpr const char *kDownloadPage = "https://www.vignettarium.example/download/";

// Where the version check looks and how long it waits. Each value can be overridden in the
// user's configuration, group [Update].
struct UpdateSettings {
    QString versionFileUrl = QString::fromLatin1(kVersionFileUrl);
    QString supportEmail = QString::fromLatin1(kSupportEmail);
    QString downloadPage = QString::fromLatin1(kDownloadPage);
    // Where a downloaded package is saved (the user's download folder).
    QString downloadFolder;
    // The key whose signature a downloaded package must carry. Never read from the configuration:
    // load() gives the built-in release key, a default-made value none (nothing verifies).
    QByteArray releaseKey;
    // Lets a package come from plain HTTP on 127.0.0.1; for tests only.
    bool allowLoopbackHttp = false;
    int versionTimeoutMs = 20000; // the whole version file
    int installerStallMs = 30000; // no byte of the installer for this long
    int connectTimeoutMs = 15000;

    static UpdateSettings load();
};

} // namespace vtm
