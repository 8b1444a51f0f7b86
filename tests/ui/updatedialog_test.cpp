// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/updatedialog.h"

#include "../net/testhttpserver.h"
#include "fakes.h"
#include "net/releasesignature.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>

using namespace vtm;
using vtm::test::ScriptedPrompter;
using vtm::test::SilentListener;
using vtm::test::TempProgramFolder;
using vtm::test::TestHttpServer;

namespace {

// The two paths are served by the fixture's local server. Each status text is compared with the
// dialog's label verbatim, so a changed word or line break fails the tests.
const QString kVersionPath = QStringLiteral("/version.dat");
const QString kInstallerPath = QStringLiteral("/vignettarium_2.4.0_amd64.deb");
const QString kPage = QStringLiteral("https://www.vignettarium.example/download/");
const QString kChecking = QStringLiteral("Prüfe auf neue Version...");
const QString kCurrentText = QStringLiteral("Sie verwenden die derzeit aktuellste Version (2.3.4).");
const QString kFailedText =
    QStringLiteral("Die Versionsprüfung konnte nicht durchgeführt werden. Bitte versuchen Sie es später noch "
                   "einmal.\n\nSollte das Problem weiterhin bestehen, kontaktieren Sie bitte "
                   "hilfe@vignettarium.example.");
const QString kDownloadFailed = QStringLiteral(
    "Die neue Version konnte nicht heruntergeladen werden. Bitte versuchen Sie es später noch einmal.");
const QString kBadSignature =
    QStringLiteral("Die heruntergeladene Datei trägt keine gültige Signatur von "
                   "Vignettarium und wurde verworfen. Bitte laden Sie die neue "
                   "Version von https://www.vignettarium.example/download/ herunter.");
const QString kDownloadPrompt =
    QStringLiteral("Klicken Sie auf \"Start\", wenn Sie die aktuelle Version jetzt herunterladen möchten:");
const QString kPagePrompt = QStringLiteral(
    "Klicken Sie auf \"Start\", wenn Sie die Download-Seite der aktuellen Version jetzt öffnen möchten:");

// Builds the status text for a newer version. A list of changes goes after the recommendation and
// before the package-manager paragraph; the test of a signed package passes a two-item list this
// way.
QString newerText(const QString &version, const QString &changes = {})
{
    return QStringLiteral(
               "Es ist eine neue Version verfügbar!\n\nIhre Version: 2.3.4\nVerfügbare Version: ") +
           version + QStringLiteral("\n\nDie Installation der aktuellen Version wird empfohlen.") + changes +
           QStringLiteral("\n\nHaben Sie Vignettarium über die Paketverwaltung Ihres Systems installiert, "
                          "erhalten Sie die neue Version dort. Sonst finden Sie sie auf ") +
           kPage;
}

// A stand-in installer: a shell script of exactly `size` bytes that, were it ever run, would note
// its arguments in the folder it was started in.
QByteArray installerScript(int size)
{
    // The first line writes its arguments to gestartet.txt; the tests look for that file to see
    // whether the program was ever started. Each padding step adds up to 79 '#' and a newline. For
    // 5000 bytes: the 36-byte header plus 61 lines of 80 bytes reaches 4916, then 80 more gives
    // 4996, and a last "###\n" makes exactly 5000. left() cuts the header when the size asked for
    // is under 36.
    QByteArray script = "#!/bin/sh\necho \"$@\" > gestartet.txt\n";
    while (script.size() < size)
        script += QByteArray(std::min<qsizetype>(79, size - script.size() - 1), '#') + '\n';
    return script.left(size);
}

// An Ed25519 key pair made for the test, standing in for the release key.
class SigningKey {
public:
    // Each object makes a fresh key pair, so the fixture's key and the `stranger` key in the
    // signature test differ.
    SigningKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }
    // The object owns one EVP_PKEY, which the destructor frees; a copy would free it twice.
    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;

    QByteArray publicKey() const
    {
        // A raw Ed25519 public key is 32 bytes, the same size the built-in release key is checked
        // against at the end.
        QByteArray raw(32, '\0');
        size_t length = size_t(raw.size());
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length);
        return raw;
    }
    QByteArray sign(const QByteArray &message) const
    {
        // An Ed25519 signature is 64 bytes. It is made in one pass with no separate digest and
        // returned in Base64, the form the version file carries.
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(context);
        return signature.toBase64();
    }

private:
    EVP_PKEY *m_key = nullptr;
};

// findChild searches all descendants by object name and gives null when the name is missing.
template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Every file below `folder` that anyone may run.
QStringList executablesBelow(const QString &folder)
{
    // Walks subfolders recursively and includes hidden entries. A file counts if any of the owner,
    // group or other execute bits is set.
    QStringList found;
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &file : all) {
        if (file.isDir())
            found << executablesBelow(file.absoluteFilePath());
        else if (file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
            found << file.absoluteFilePath();
    }
    return found;
}

class UpdateDialogTest : public ::testing::Test {
protected:
    // Points the dialog at the local server and trusts only this fixture's key. allowLoopbackHttp
    // is needed because the test server speaks plain HTTP. The signature test turns it off to
    // reach the download-page path.
    UpdateDialogTest()
    {
        settings.versionFileUrl = server.url(kVersionPath);
        settings.supportEmail = QStringLiteral("hilfe@vignettarium.example");
        settings.downloadFolder = downloads.path() + QStringLiteral("/Downloads");
        settings.releaseKey = key.publicKey();
        settings.allowLoopbackHttp = true;
        settings.connectTimeoutMs = 5000;
        settings.versionTimeoutMs = 20000;
        settings.installerStallMs = 20000;
    }

    // The version file names the package, its size, its signature and what changed.
    QByteArray release(TestHttpServer &on, qint64 length, const QByteArray &signature,
                       const QByteArray &changes = {})
    {
        // The version file is CRLF-separated: version, installer URL on the given server,
        // announced length, signature, then the change lines. The length is passed on as given, so
        // tests can announce a size that differs from the bytes served.
        QByteArray version =
            "2.4.0\r\n" + on.url(kInstallerPath).toUtf8() + "\r\n" + QByteArray::number(length) + "\r\n";
        version += signature + "\r\n" + changes;
        return version;
    }
    void serveRelease(const QByteArray &installer, qint64 length, bool gated = false)
    {
        // The package is signed with the fixture key. A gated package is held back until allow()
        // releases a byte count, so a test can stop the download part-way.
        server.serve(kVersionPath, release(server, length, key.sign(installer)));
        if (gated)
            server.serveGated(kInstallerPath, installer);
        else
            server.serve(kInstallerPath, installer);
    }

    // Opens the window and waits until the version check has an outcome.
    std::unique_ptr<UpdateDialog> openChecked()
    {
        // The hook records each address the dialog asks to open, in place of a browser.
        auto dialog = std::make_unique<UpdateDialog>(
            settings, UpdateHooks{[this](const QString &address) { opened << address; }}, prompter);
        QSignalSpy done(dialog.get(), &UpdateDialog::checkFinished);
        dialog->show();
        // Counting first covers a check that finishes while show() runs, before wait() would start
        // listening.
        EXPECT_TRUE(done.count() > 0 || done.wait(30000));
        return dialog;
    }
    // Presses "Start" and waits until it has ended.
    static bool startAndWait(UpdateDialog *dialog)
    {
        QSignalSpy ended(dialog, &UpdateDialog::startEnded);
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        // Same reasoning as in openChecked: the end may come before wait() starts.
        return ended.count() > 0 || ended.wait(30000);
    }
    QString savedPackage() const
    {
        // The package is saved under its URL's file name in the download folder.
        return settings.downloadFolder + QStringLiteral("/vignettarium_2.4.0_amd64.deb");
    }

    static QString status(QWidget *dialog) { return child<QLabel>(dialog, "lblUpdate(1)")->text(); }
    static QPushButton *startButton(QWidget *dialog) { return child<QPushButton>(dialog, "cmdStartUpdate"); }
    static QPushButton *closeButton(QWidget *dialog) { return child<QPushButton>(dialog, "cmdClose"); }

    TempProgramFolder folder;
    QTemporaryDir downloads;
    SigningKey key;
    TestHttpServer server;
    UpdateSettings settings;
    ScriptedPrompter prompter;
    QStringList opened;
};

} // namespace

TEST_F(UpdateDialogTest, TellsWhatTheVersionFileSays)
{
    // The cases cover several version-file outcomes. 2.10.0 must count as newer than 2.3.4 even
    // though it sorts lower as text. A trailing blank is ignored. A file with only a version line
    // still offers Start. A 503 answer fails even though its body holds a version.
    struct Case {
        const char *name;
        QByteArray content;
        int status;
        QString expected;
        bool offersStart;
    } cases[] = {
        {"same version", "2.3.4\r\nhttps://h/setup\r\n5000\r\n", 200, kCurrentText, false},
        {"newer version", "2.4.0\r\nhttps://h/setup\r\n5000\r\n", 200, newerText(QStringLiteral("2.4.0")),
         true},
        {"newer by number, not by text", "2.10.0\r\n", 200, newerText(QStringLiteral("2.10.0")), true},
        {"same version with a trailing blank", "2.3.4 \r\nhttps://h/setup\r\n5000\r\n", 200, kCurrentText,
         false},
        {"older version", "2.3.3\r\nhttps://h/setup\r\n5000\r\n", 200, kCurrentText, false},
        {"empty file", "", 200, kFailedText, false},
        {"empty first line", "\r\nhttps://h/setup\r\n5000\r\n", 200, kFailedText, false},
        {"error page", "<html><body>Wartungsarbeiten</body></html>", 200, kFailedText, false},
        {"error status with a version in it", "2.9.9\r\n", 503, kFailedText, false},
    };
    for (const Case &c : cases) {
        server.serve(kVersionPath, c.content, c.status);
        auto dialog = openChecked();
        EXPECT_EQ(status(dialog.get()), c.expected) << c.name;
        EXPECT_EQ(startButton(dialog.get())->isEnabled(), c.offersStart) << c.name;
        // The prompt label above Start is enabled exactly when Start is.
        EXPECT_EQ(child<QLabel>(dialog.get(), "lblUpdate(0)")->isEnabled(), c.offersStart) << c.name;
        EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << c.name;
    }

    // A path the server does not serve ends in the failure text after one request, without a
    // retry.
    settings.versionFileUrl = server.url(QStringLiteral("/fehlt.dat"));
    auto missing = openChecked();
    EXPECT_EQ(status(missing.get()), kFailedText);
    EXPECT_FALSE(startButton(missing.get())->isEnabled());
    EXPECT_EQ(server.requestCount(QStringLiteral("/fehlt.dat")), 1);
}

TEST_F(UpdateDialogTest, DeadServerEndsInTheFailureTextAndTheWindowAnswersMeanwhile)
{
    // The listener never answers, and the 300 ms limit makes the check time out quickly.
    SilentListener silent;
    settings.versionFileUrl = silent.url(kVersionPath);
    settings.versionTimeoutMs = 300;
    UpdateDialog dialog(settings, UpdateHooks{}, prompter);
    QSignalSpy done(&dialog, &UpdateDialog::checkFinished);
    dialog.show();
    // While the check waits, the window shows the checking text and can still be closed.
    EXPECT_EQ(status(&dialog), kChecking);
    EXPECT_TRUE(closeButton(&dialog)->isEnabled());
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(status(&dialog), kFailedText);
    EXPECT_FALSE(startButton(&dialog)->isEnabled());

    // A refused connection ends in the same failure text as a timeout.
    settings.versionFileUrl = vtm::test::refusedUrl(kVersionPath);
    auto refused = openChecked();
    EXPECT_EQ(status(refused.get()), kFailedText);
}

TEST_F(UpdateDialogTest, ClosingWhileTheServerHangsEndsTheCheck)
{
    SilentListener silent;
    settings.versionFileUrl = silent.url(kVersionPath);
    // With a ten-minute limit, the only way this test ends quickly is for closing the window to
    // abort the pending request. checkFinished must then not be emitted.
    settings.versionTimeoutMs = 600000;
    auto dialog = std::make_unique<UpdateDialog>(settings, UpdateHooks{}, prompter);
    QSignalSpy done(dialog.get(), &UpdateDialog::checkFinished);
    dialog->show();
    QTest::mouseClick(closeButton(dialog.get()), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset(); // must not wait for the ten-minute limit
    EXPECT_EQ(done.count(), 0);
}

TEST_F(UpdateDialogTest, DownloadBarFollowsTheBytesReceived)
{
    const QByteArray installer = installerScript(5000);
    serveRelease(installer, 5000, true);
    auto dialog = openChecked();
    EXPECT_EQ(child<QLabel>(dialog.get(), "lblUpdate(0)")->text(), kDownloadPrompt);
    auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
    QList<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) { values << value; });
    QSignalSpy ended(dialog.get(), &UpdateDialog::startEnded);
    QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
    EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << "it cancels the download";
    EXPECT_EQ(closeButton(dialog.get())->text(), QStringLiteral("Abbrechen"));
    EXPECT_FALSE(startButton(dialog.get())->isEnabled());

    // Percent is bytes over 5000 rounded to nearest: 2048 gives 40.96, so 41; 4999 gives 99.98, so
    // 100.
    const struct {
        qint64 bytes;
        int percent;
    } steps[] = {{1000, 20}, {2048, 41}, {4100, 82}, {4999, 100}};
    for (const auto &step : steps) {
        // Releases bytes up to this count, then waits for the bar to reach the expected percent.
        server.allow(kInstallerPath, step.bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == step.percent; }, 30000)) << step.bytes;
        // While it downloads, neither Escape nor the title bar's button closes the window.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->close();
        EXPECT_TRUE(dialog->isVisible());
    }
    // Releases the rest so the download can finish.
    server.allow(kInstallerPath, 5000);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    EXPECT_EQ(vtm::test::readFile(savedPackage()), installer);
    // The bar never goes backwards and ends at no more than 100.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LE(values.last(), 100);
    EXPECT_EQ(closeButton(dialog.get())->text(), QStringLiteral("Schliessen"));
    EXPECT_TRUE(closeButton(dialog.get())->isEnabled());
    EXPECT_FALSE(startButton(dialog.get())->isEnabled()) << "the package is saved already";
}

// The proof that the check runs nothing: a newer version, a package that is a program and carries
// a good signature. It is saved for the package manager, not executable, and nothing starts it.
TEST_F(UpdateDialogTest, SavesASignedPackageAndRunsNothing)
{
    const QByteArray installer = installerScript(3000);
    // The change lines arrive CRLF-separated with an empty line between them. The expected status
    // shows the empty line dropped and each entry as a bullet under "Neu in dieser Version:".
    server.serve(kVersionPath, release(server, 3000, key.sign(installer),
                                       "Schnellere Vorschaubilder\r\n\r\nNeues Design \"Papier\"\r\n"));
    server.serve(kInstallerPath, installer);
    auto dialog = openChecked();
    EXPECT_EQ(status(dialog.get()), newerText(QStringLiteral("2.4.0"),
                                              QStringLiteral("\n\nNeu in dieser Version:\n• Schnellere "
                                                             "Vorschaubilder\n• Neues Design \"Papier\"")));
    ASSERT_TRUE(startAndWait(dialog.get()));

    const QString saved = savedPackage();
    EXPECT_EQ(vtm::test::readFile(saved), installer);
    EXPECT_EQ(
        prompter.shown,
        QList{test::informationShown(
            QStringLiteral("Die neue Version wurde heruntergeladen, ihre Signatur geprüft und als \"%1\" "
                           "gespeichert.\n\nInstallieren Sie sie mit der Paketverwaltung, zum "
                           "Beispiel:\nsudo apt install \"%1\"")
                .arg(saved))});
    // Gives any started script time to write gestartet.txt before the checks below.
    QTest::qWait(500); // time a started program would need to leave its mark
    EXPECT_EQ(executablesBelow(downloads.path()), QStringList());
    // Checks the download folder, the program folder and the working directory. Neither the
    // script's mark nor a vtmtmp.exe may appear in any of them.
    for (const QString &place : {downloads.path(), folder.path(), QDir::currentPath()}) {
        EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/gestartet.txt"))) << qPrintable(place);
        EXPECT_FALSE(QFileInfo::exists(place + QStringLiteral("/vtmtmp.exe"))) << qPrintable(place);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialog->isVisible()) << "the program goes on; the package manager installs";
}

// A long download can be stopped: "Abbrechen" ends it, nothing is written, and the window offers
// "Start" and "Schliessen" again.
TEST_F(UpdateDialogTest, AbbrechenStopsTheDownload)
{
    const QByteArray installer = installerScript(5000);
    serveRelease(installer, 5000, true);
    auto dialog = openChecked();
    auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
    QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
    // 1000 of 5000 bytes is 20 %, which shows the download is under way before it is cancelled.
    server.allow(kInstallerPath, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 20; }, 30000));

    // During a download the close button reads "Abbrechen" and cancels instead of closing.
    QTest::mouseClick(closeButton(dialog.get()), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startButton(dialog.get())->isEnabled(); }, 30000));
    EXPECT_EQ(closeButton(dialog.get())->text(), QStringLiteral("Schliessen"));
    EXPECT_TRUE(closeButton(dialog.get())->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(QFileInfo::exists(savedPackage()));
    EXPECT_TRUE(prompter.silent()) << "a cancel is no failure";
    // The gated server's worker is still waiting for bytes to release; releasing all of them lets
    // it finish.
    server.allow(kInstallerPath, 5000); // lets the server's worker end

    QTest::mouseClick(closeButton(dialog.get()), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UpdateDialogTest, DownloadBarNeverPassesHundred)
{
    const QByteArray installer = installerScript(5000);
    const struct {
        qint64 announced;
        int last;
    } cases[] = {{2500, 100}, {0, 0}};
    for (const auto &c : cases) {
        serveRelease(installer, c.announced);
        auto dialog = openChecked();
        auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
        int highest = 0;
        QObject::connect(bar, &QProgressBar::valueChanged, bar,
                         [&](int value) { highest = std::max(highest, value); });
        ASSERT_TRUE(startAndWait(dialog.get())) << c.announced;
        EXPECT_TRUE(QFileInfo::exists(savedPackage())) << c.announced;
        EXPECT_EQ(bar->value(), c.last) << c.announced;
        EXPECT_LE(highest, 100) << c.announced;
    }
}

// Whatever the release key did not sign is thrown away; without a signed package on HTTPS the
// download page opens in the browser instead.
TEST_F(UpdateDialogTest, KeepsNothingTheReleaseKeyDidNotSign)
{
    const QByteArray installer = installerScript(3000);
    QByteArray tampered = installer;
    // Both words are nine letters long, so the tampered package keeps the announced 3000 bytes,
    // and only its signature can reject it.
    tampered.replace("gestartet", "geaendert");
    const SigningKey stranger;
    // With a bad signature, the package is fetched once, discarded with a warning, and Start stays
    // disabled. With no usable signature, or plain HTTP not allowed, nothing is fetched: Start
    // offers the download page instead and stays available. A package the server lacks is one
    // failed fetch that may be retried.
    struct Case {
        const char *name;
        QByteArray served, signature;
        bool loopbackAllowed;
        QString prompt;
        QList<ScriptedPrompter::Message> shown;
        QStringList opened;
        int downloads;
        bool mayRetry;
    } cases[] = {
        {"tampered package",
         tampered,
         key.sign(installer),
         true,
         kDownloadPrompt,
         {test::warningShown(kBadSignature)},
         {},
         1,
         false},
        {"signed by another key",
         installer,
         stranger.sign(installer),
         true,
         kDownloadPrompt,
         {test::warningShown(kBadSignature)},
         {},
         1,
         false},
        {"signature of other bytes",
         installer,
         key.sign(tampered),
         true,
         kDownloadPrompt,
         {test::warningShown(kBadSignature)},
         {},
         1,
         false},
        {"no signature", installer, QByteArray(), true, kPagePrompt, {}, {kPage}, 0, true},
        {"a sum instead of a signature",
         installer,
         QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex(),
         true,
         kPagePrompt,
         {},
         {kPage},
         0,
         true},
        {"plain HTTP not allowed", installer, key.sign(installer), false, kPagePrompt, {}, {kPage}, 0, true},
        {"package missing on the server",
         QByteArray(),
         key.sign(installer),
         true,
         kDownloadPrompt,
         {test::warningShown(kDownloadFailed)},
         {},
         1,
         true},
    };
    for (const Case &c : cases) {
        // A fresh server for each case starts its request counts at zero.
        TestHttpServer caseServer;
        settings.versionFileUrl = caseServer.url(kVersionPath);
        settings.allowLoopbackHttp = c.loopbackAllowed;
        // The announced length, 3000, matches the installer so a size mismatch never decides a
        // case.
        caseServer.serve(kVersionPath, release(caseServer, 3000, c.signature));
        if (!c.served.isEmpty())
            caseServer.serve(kInstallerPath, c.served);
        prompter.shown.clear();
        opened.clear();

        auto dialog = openChecked();
        EXPECT_EQ(child<QLabel>(dialog.get(), "lblUpdate(0)")->text(), c.prompt) << c.name;
        ASSERT_TRUE(startAndWait(dialog.get())) << c.name;
        EXPECT_EQ(prompter.shown, c.shown) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
        EXPECT_EQ(caseServer.requestCount(kInstallerPath), c.downloads) << c.name;
        EXPECT_FALSE(QFile::exists(savedPackage())) << c.name;
        // The download folder must be empty afterwards, with no partial or rejected file left
        // behind.
        EXPECT_TRUE(QDir(settings.downloadFolder).isEmpty()) << c.name;
        EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << c.name;
        EXPECT_EQ(startButton(dialog.get())->isEnabled(), c.mayRetry) << c.name;
    }
}

// A build's own settings carry the built-in release key; one made any other way trusts no key.
TEST(UpdateSettings, OnlyTheBuiltInKeyIsTrusted)
{
    // load() carries the built-in key, while a default-constructed UpdateSettings has an empty
    // key.
    EXPECT_EQ(UpdateSettings::load().releaseKey, releasePublicKey());
    EXPECT_EQ(releasePublicKey().size(), 32);
    EXPECT_TRUE(UpdateSettings{}.releaseKey.isEmpty());
}
