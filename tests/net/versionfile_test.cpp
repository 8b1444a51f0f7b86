// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/versionfile.h"

#include "net/releasesignature.h"

#include <gtest/gtest.h>

using namespace vtm;

namespace {
// Sixty-four hex characters. The "a SHA-256 sum is no signature" case expects such a last line to
// leave the signature empty.
const QByteArray kSha = QByteArray("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
// Sixty-four bytes of 0x5a in Base64, which is 88 characters. The cases below cut it to 80
// characters plus '!' or use 63 bytes instead, and expect a signature only when exactly 64 bytes
// come out.
const QByteArray kSignature = QByteArray(64, '\x5a').toBase64();
} // namespace

// The cases expect all fields to stay empty whenever the first line is not a plain dotted version.
// A bad or negative size only clears the length, while version and URL are kept.
TEST(VersionFile, ReadsLinesAndRejectsWhatIsNoVersion)
{
    struct Case {
        const char *name;
        QByteArray content;
        QString version, url;
        qint64 length;
        bool hasSignature;
    } cases[] = {
        {"three lines", "2.4.0\r\nhttps://h/setup.exe\r\n5000\r\n", "2.4.0", "https://h/setup.exe", 5000,
         false},
        {"with signature", "2.4.0\r\nhttps://h/s\r\n5000\r\n" + kSignature + "\r\n", "2.4.0", "https://h/s",
         5000, true},
        {"signature too short", "2.4.0\r\nu\r\n1\r\n" + QByteArray(63, 'x').toBase64(), "2.4.0", "u", 1,
         false},
        {"signature not Base64", "2.4.0\r\nu\r\n1\r\n" + kSignature.left(80) + "!!!!!!!!", "2.4.0", "u", 1,
         false},
        {"a SHA-256 sum is no signature", "2.4.0\r\nu\r\n1\r\n" + kSha, "2.4.0", "u", 1, false},
        {"line feeds only", "2.4.0\nhttps://h/s\n77\n", "2.4.0", "https://h/s", 77, false},
        {"trailing blank", "2.3.4 \r\nu\r\n5\r\n", "2.3.4", "u", 5, false},
        {"only a version", "2.5", "2.5", "", 0, false},
        {"size not a number", "2.5\r\nu\r\nviel\r\n", "2.5", "u", 0, false},
        {"negative size", "2.5\r\nu\r\n-5\r\n", "2.5", "u", 0, false},
        {"empty file", "", "", "", 0, false},
        {"empty first line", "\r\nhttps://h/s\r\n5000\r\n", "", "", 0, false},
        {"error page", "<html><body>404 Not Found</body></html>\r\n", "", "", 0, false},
        {"status text", "404 Not Found\r\nu\r\n5\r\n", "", "", 0, false},
        {"version with words", "Version 2.4.0\r\nu\r\n5\r\n", "", "", 0, false},
        {"version with suffix", "2.4.0-beta\r\nu\r\n5\r\n", "", "", 0, false},
        {"too many parts", "1.2.3.4.5\r\nu\r\n5\r\n", "", "", 0, false},
    };
    for (const Case &c : cases) {
        const VersionFile file = parseVersionFile(c.content);
        EXPECT_EQ(file.version, c.version) << c.name;
        EXPECT_EQ(file.installerUrl, c.url) << c.name;
        EXPECT_EQ(file.installerLength, c.length) << c.name;
        // Compared by size alone: 64 bytes when a signature line was accepted, none otherwise.
        EXPECT_EQ(file.signature.size(), c.hasSignature ? 64 : 0) << c.name;
    }
}

TEST(VersionFile, ComparesByNumbersNotByText)
{
    struct Case {
        const char *released;
        VersionVerdict verdict;
    } cases[] = {
        {"2.3.4", VersionVerdict::Current}, {"2.3.4.0", VersionVerdict::Current},
        {"2.3.3", VersionVerdict::Current}, {"1.9.9", VersionVerdict::Current},
        {"2.3.5", VersionVerdict::Newer},   {"2.4", VersionVerdict::Newer},
        {"2.10.0", VersionVerdict::Newer},  {"3", VersionVerdict::Newer},
        {"", VersionVerdict::Failed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.released), QStringLiteral("2.3.4")), c.verdict)
            << c.released;
    // 2.10 is newer than 2.9, which text or decimal comparison gets wrong.
    EXPECT_EQ(compareVersions(QStringLiteral("2.10"), QStringLiteral("2.9")), VersionVerdict::Newer);
}

TEST(VersionFile, OnlyHttpsOrAllowedLoopbackIsTrusted)
{
    struct Case {
        const char *url;
        bool strict, loopbackAllowed;
    } cases[] = {
        {"https://www.vignettarium.example/setup.exe", true, true},
        {"HTTPS://www.vignettarium.example/setup.exe", true, true},
        {"http://www.vignettarium.example/setup.exe", false, false},
        {"http://127.0.0.1:8080/setup.exe", false, true},
        {"http://localhost/setup.exe", false, true},
        {"http://[::1]:81/setup.exe", false, true},
        {"http://192.168.1.2/setup.exe", false, false},
        {"ftp://127.0.0.1/setup.exe", false, false},
        {"file:///tmp/setup.exe", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isTrustedDownloadAddress(QString::fromLatin1(c.url), false), c.strict) << c.url;
        EXPECT_EQ(isTrustedDownloadAddress(QString::fromLatin1(c.url), true), c.loopbackAllowed) << c.url;
    }
}

// The expected changes are the lines after the signature: blank lines dropped, inner runs of
// spaces collapsed and ends trimmed.
TEST(VersionFile, WhatChangedFollowsTheSignature)
{
    QByteArray content = "2.4.0\r\nu\r\n1\r\n" + kSignature + "\r\nSchneller\r\n\r\n  Neues   Design \r\n";
    EXPECT_EQ(parseVersionFile(content).changes, QStringList({"Schneller", "Neues Design"}));
    for (int i = 0; i < 40; ++i)
        content += QByteArray(500, 'x') + "\r\n";
    const VersionFile flooded = parseVersionFile(content);
    // Forty lines of 500 characters are flooded in, and only 12 lines are expected, each cut to
    // 200 characters.
    EXPECT_EQ(flooded.changes.size(), 12);
    EXPECT_EQ(flooded.changes.last().size(), 200);
    // Without a signature line there are expected to be no changes.
    EXPECT_TRUE(parseVersionFile("2.4.0\r\nu\r\n1\r\n").changes.isEmpty());
}

// The last path segment is expected as the name, with the query dropped. An empty segment, a
// leading dot, a percent escape or a leading '-' falls back to "vignettarium-" plus the version.
TEST(VersionFile, PackageNameIsAPlainFileName)
{
    const struct {
        const char *url, *name;
    } cases[] = {
        {"https://h/download/vignettarium_2.4.0_amd64.deb", "vignettarium_2.4.0_amd64.deb"},
        {"https://h/download/vignettarium_2.4.0_amd64.deb?mirror=1", "vignettarium_2.4.0_amd64.deb"},
        {"https://h/download/", "vignettarium-2.4.0"},
        {"https://h/download/.bashrc", "vignettarium-2.4.0"},
        {"https://h/download/..%2F..%2F.profile", "vignettarium-2.4.0"},
        {"https://h/a%20b.deb", "vignettarium-2.4.0"},
        {"https://h/-rf", "vignettarium-2.4.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packageFileName(QString::fromLatin1(c.url), QStringLiteral("2.4.0")), QLatin1String(c.name))
            << c.url;
}

// RFC 8032, section 7.1, test 1 and test 2: the verifier agrees with the published vectors and
// refuses every changed byte.
TEST(ReleaseSignature, VerifiesTheRfc8032VectorsOnly)
{
    const QByteArray key1 =
        QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig1 =
        QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bac"
                            "c61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    const QByteArray key2 =
        QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray msg2 = QByteArray::fromHex("72");
    const QByteArray sig2 =
        QByteArray::fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e"
                            "458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    // The first vector signs an empty message.
    EXPECT_TRUE(verifyEd25519(QByteArray(), sig1, key1));
    EXPECT_TRUE(verifyEd25519(msg2, sig2, key2));
    // Each of the following changes exactly one input (key, message, one bit of the signature,
    // signature or key length) against an otherwise valid triple.
    EXPECT_FALSE(verifyEd25519(msg2, sig2, key1)) << "another key";
    EXPECT_FALSE(verifyEd25519(QByteArray("s"), sig2, key2)) << "another message";
    QByteArray flipped = sig2;
    // XOR with 1 flips the lowest bit of byte 10 only.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(verifyEd25519(msg2, flipped, key2));
    EXPECT_FALSE(verifyEd25519(msg2, sig2.left(63), key2));
    EXPECT_FALSE(verifyEd25519(msg2, sig2, key2.left(31)));
    EXPECT_FALSE(verifyEd25519(msg2, QByteArray(64, '\0'), QByteArray(32, '\0')));
}
