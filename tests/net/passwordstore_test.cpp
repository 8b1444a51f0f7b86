// SPDX-License-Identifier: GPL-3.0-or-later
#include "memorysecretstore.h"
#include "net/secretstore.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

using MemoryStore = test::MemorySecretStore;

// A project file as the old program wrote it: the password in the clear.
const QByteArray kOldProject = "[Settings]\r\ntxtBaseName=index\r\n"
                               "[FTP]\r\nServer=ftp.example.org\r\nUser=anna\r\nPass=Geheim 123\r\n"
                               "ServerDir=/galerie\r\n";

} // namespace

TEST(ProjectPassword, AnOldFilesPasswordMovesToTheStoreAtTheNextSaveAndTheKeyIsEmptied)
{
    // Both with and without a running store, the saved file must lose the clear password.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "store running" : "no store");
        vtm::test::TempProgramFolder home;
        MemoryStore store;
        store.running = running;
        const QString path = home.file(QStringLiteral("vtmini/alt.vtmini"));
        ASSERT_TRUE(vtm::test::writeFile(path, kOldProject));

        Project project = loadProjectFile(path, home.path());
        // After loading, the old password is still in the settings, so it can be used before the
        // save.
        EXPECT_EQ(project.Settings.Pass, QStringLiteral("Geheim 123")); // still usable this session
        ASSERT_TRUE(
            saveProject(project, home.path(), nullptr, SettingsDuringRun::Write, passwordKeeperFor(store)));

        const QByteArray saved = vtm::test::readFile(path);
        EXPECT_FALSE(saved.contains("Geheim")) << saved.constData();
        // The key stays in the file but empty, next to the untouched server entry.
        EXPECT_TRUE(saved.contains("Pass=\r\n")) << saved.constData();
        EXPECT_TRUE(saved.contains("Server=ftp.example.org")) << saved.constData();
        // The store files the password under "user@server"; with no store running it is kept
        // nowhere, since the file lost it too.
        EXPECT_EQ(store.passwords.value(QStringLiteral("anna@ftp.example.org")),
                  running ? QStringLiteral("Geheim 123") : QString());
    }
}

TEST(ProjectPassword, MoveToStoreEmptiesThePasswordOnlyWhenTheStoreTookIt)
{
    struct Case {
        bool running;
        const char *server, *user;
        bool moved;
    };
    // movePasswordToStore returns true only with a running store and both server and user present,
    // and Pass is emptied exactly when it returns true.
    const Case cases[] = {
        {true, "ftp.example.org", "anna", true},
        {false, "ftp.example.org", "anna", false},
        {true, "", "anna", false}, // nothing to file it under
        {true, "ftp.example.org", "", false},
    };
    for (const Case &c : cases) {
        MemoryStore store;
        store.running = c.running;
        ProjectSettings s;
        s.Server = QString::fromUtf8(c.server);
        s.User = QString::fromUtf8(c.user);
        s.Pass = QStringLiteral("pw");
        EXPECT_EQ(movePasswordToStore(s, store), c.moved) << c.server << "/" << c.user;
        EXPECT_EQ(s.Pass.isEmpty(), c.moved);
    }
}

// Runs only without a desktop session bus, so the keychain store cannot reach a running secret
// service.
TEST(ProjectPassword, KeychainWithoutARunningStoreKeepsNothing)
{
    // Only where no desktop session bus exists, so that a developer's real keyring stays untouched.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a desktop session is running";
    KeychainSecretStore store(QStringLiteral("Vignettarium Test"));
    // Writing fails, and reading back yields an empty password.
    EXPECT_FALSE(
        store.writePassword(QStringLiteral("ftp.example.org"), QStringLiteral("anna"), QStringLiteral("pw")));
    EXPECT_TRUE(store.readPassword(QStringLiteral("ftp.example.org"), QStringLiteral("anna")).isEmpty());
}
