#include "net/versionfile.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace vtm;

namespace {
const QByteArray kSha = QByteArray("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
}

TEST(VersionFile, ReadsLinesAndRejectsWhatIsNoVersion)
{
    struct Case {
        const char *name;
        QByteArray content;
        QString version, url;
        qint64 length;
        bool hasSha;
    } cases[] = {
        {"three lines", "2.4.0\r\nhttps://h/setup.exe\r\n5000\r\n", "2.4.0", "https://h/setup.exe", 5000,
         false},
        {"with checksum", "2.4.0\r\nhttps://h/s\r\n5000\r\n" + kSha + "\r\n", "2.4.0", "https://h/s", 5000,
         true},
        {"checksum in capitals", "2.4.0\r\nu\r\n1\r\n" + kSha.toUpper(), "2.4.0", "u", 1, true},
        {"checksum too short", "2.4.0\r\nu\r\n1\r\n" + kSha.left(63), "2.4.0", "u", 1, false},
        {"checksum not hex", "2.4.0\r\nu\r\n1\r\n" + kSha.left(63) + "g", "2.4.0", "u", 1, false},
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
        EXPECT_EQ(file.installerSha256.size(), c.hasSha ? 32 : 0) << c.name;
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

TEST(VersionFile, ChecksumMatchesOnlyTheExactBytes)
{
    const QByteArray installer(5000, 'x');
    const QByteArray sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);
    QByteArray tampered = installer;
    tampered[4999] = 'y';
    EXPECT_TRUE(matchesSha256(installer, sha));
    EXPECT_FALSE(matchesSha256(tampered, sha));
    EXPECT_FALSE(matchesSha256(installer.left(4999), sha));
    EXPECT_FALSE(matchesSha256(installer, QByteArray()));
    EXPECT_FALSE(matchesSha256(QByteArray(), QByteArray()));
}
