// SPDX-License-Identifier: GPL-3.0-or-later
// One order of password sources for the window and the command line.
#include "memorysecretstore.h"
#include "net/passwordpolicy.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Each row gives the password for this upload, the one an old file held, and the server and user;
// the first non-empty one of given, held and stored is expected.
TEST(PasswordPolicy, FirstSourceThatHasOneWins)
{
    const struct {
        const char *name;
        const char *given;
        const char *held;
        const char *server;
        const char *user;
        const char *expected;
    } rows[] = {
        {"given for this upload beats everything", "jetzt", "alt", "ftp.example.org", "anna", "jetzt"},
        {"an old file's password beats the store", "", "alt", "ftp.example.org", "anna", "alt"},
        {"the store, filed under server and user", "", "", "ftp.example.org", "anna", "gespeichert"},
        {"no user: the store is not asked", "", "", "ftp.example.org", "", ""},
        {"blank server: the store is not asked", "", "", "  ", "anna", ""},
        {"another user has nothing stored", "", "", "ftp.example.org", "bert", ""},
    };
    test::MemorySecretStore store;
    // The store also holds entries under a blank server and under an empty user, so the rows
    // expecting nothing prove the store is not asked in those cases, rather than merely holding
    // nothing.
    store.writePassword(QStringLiteral("ftp.example.org"), QStringLiteral("anna"),
                        QStringLiteral("gespeichert"));
    store.writePassword(QStringLiteral("  "), QStringLiteral("anna"), QStringLiteral("leer"));
    store.writePassword(QStringLiteral("ftp.example.org"), QString(), QStringLiteral("niemand"));
    for (const auto &row : rows)
        EXPECT_EQ(findPassword(QString::fromUtf8(row.given), QString::fromUtf8(row.held),
                               QString::fromUtf8(row.server), QString::fromUtf8(row.user), store)
                      .toStdString(),
                  row.expected)
            << row.name;
}

} // namespace
} // namespace vtm
