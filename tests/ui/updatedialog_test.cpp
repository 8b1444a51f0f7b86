#include "ui/help/updatedialog.h"

#include "../net/testhttpserver.h"
#include "fakes.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vtm;
using vtm::test::ScriptedPrompter;
using vtm::test::SilentListener;
using vtm::test::TempProgramFolder;
using vtm::test::TestHttpServer;

namespace {

const QString kVersionPath = QStringLiteral("/version.dat");
const QString kInstallerPath = QStringLiteral("/setup.bin");
const QString kChecking = QStringLiteral("Prüfe auf neue Version...");
const QString kCurrentText = QStringLiteral("Sie verwenden die derzeit aktuellste Version (2.3.4).");
const QString kFailedText =
    QStringLiteral("Die Versionsprüfung konnte nicht durchgeführt werden. Bitte versuchen Sie es später noch "
                   "einmal.\n\nSollte das Problem weiterhin bestehen, kontaktieren Sie bitte "
                   "hilfe@vignettarium.example.");
const QString kSaveQuestion =
    QStringLiteral("Während dem Update-Vorgang wird Vignettarium beendet. Möchten Sie die "
                   "vorgenommenen Änderungen zuvor noch speichern?");
const QString kNotVerifiable = QStringLiteral(
    "Die neue Version kann nicht automatisch installiert werden, weil sich ihre Herkunft nicht "
    "prüfen lässt. Bitte laden Sie sie von der Internetseite von Vignettarium herunter.");
const QString kDownloadFailed = QStringLiteral(
    "Die neue Version konnte nicht heruntergeladen werden. Bitte versuchen Sie es später noch einmal.");
const QString kChecksumMismatch =
    QStringLiteral("Die heruntergeladene Datei stimmt nicht mit der erwarteten Prüfsumme überein. Sie wird "
                   "nicht ausgeführt. Bitte versuchen Sie es später noch einmal.");

QString newerText(const QString &version)
{
    return QStringLiteral(
               "Es ist eine neue Version verfügbar!\n\nIhre Version: 2.3.4\nVerfügbare Version: ") +
           version + QStringLiteral("\n\nDie Installation der aktuellen Version wird empfohlen.");
}

// A stand-in installer: a shell script of exactly `size` bytes that notes its arguments in the
// folder it was started in.
QByteArray installerScript(int size)
{
    QByteArray script = "#!/bin/sh\necho \"$@\" > gestartet.txt\n";
    while (script.size() < size)
        script += QByteArray(std::min<qsizetype>(79, size - script.size() - 1), '#') + '\n';
    return script.left(size);
}

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct MainWindowLog {
    bool modified = false;
    bool saveSucceeds = true;
    int saves = 0;
    int quits = 0;
    UpdateHooks hooks()
    {
        return {[this] { return modified; },
                [this] {
                    ++saves;
                    if (saveSucceeds)
                        modified = false;
                    return saveSucceeds;
                },
                [this] { ++quits; }};
    }
};

template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

class UpdateDialogTest : public ::testing::Test {
protected:
    UpdateDialogTest()
    {
        settings.versionFileUrl = server.url(kVersionPath);
        settings.supportEmail = QStringLiteral("hilfe@vignettarium.example");
        settings.allowLoopbackHttp = true;
        settings.connectTimeoutMs = 5000;
        settings.versionTimeoutMs = 20000;
        settings.installerStallMs = 20000;
    }

    void serveRelease(const QByteArray &installer, qint64 length, const QByteArray &shaHex,
                      bool gated = false)
    {
        QByteArray version =
            "2.4.0\r\n" + server.url(kInstallerPath).toUtf8() + "\r\n" + QByteArray::number(length) + "\r\n";
        if (!shaHex.isEmpty())
            version += shaHex + "\r\n";
        server.serve(kVersionPath, version);
        if (gated)
            server.serveGated(kInstallerPath, installer);
        else
            server.serve(kInstallerPath, installer);
    }

    // Opens the window and waits until the version check has an outcome.
    std::unique_ptr<UpdateDialog> openChecked()
    {
        auto dialog = std::make_unique<UpdateDialog>(settings, log.hooks(), prompter);
        QSignalSpy done(dialog.get(), &UpdateDialog::checkFinished);
        dialog->show();
        EXPECT_TRUE(done.count() > 0 || done.wait(30000));
        return dialog;
    }

    static QString status(QWidget *dialog) { return child<QLabel>(dialog, "lblUpdate(1)")->text(); }
    static QPushButton *startButton(QWidget *dialog) { return child<QPushButton>(dialog, "cmdStartUpdate"); }
    static QPushButton *closeButton(QWidget *dialog) { return child<QPushButton>(dialog, "cmdClose"); }
    bool installerStarted() const
    {
        return QTest::qWaitFor(
            [&] { return vtm::test::readFile(folder.file(QStringLiteral("gestartet.txt"))) == "/SILENT\n"; },
            30000);
    }

    TempProgramFolder folder;
    TestHttpServer server;
    UpdateSettings settings;
    ScriptedPrompter prompter;
    MainWindowLog log;
};

} // namespace

TEST_F(UpdateDialogTest, TellsWhatTheVersionFileSays)
{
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
        EXPECT_EQ(child<QLabel>(dialog.get(), "lblUpdate(0)")->isEnabled(), c.offersStart) << c.name;
        EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << c.name;
    }

    settings.versionFileUrl = server.url(QStringLiteral("/fehlt.dat"));
    auto missing = openChecked();
    EXPECT_EQ(status(missing.get()), kFailedText);
    EXPECT_FALSE(startButton(missing.get())->isEnabled());
    EXPECT_EQ(server.requestCount(QStringLiteral("/fehlt.dat")), 1);
}

TEST_F(UpdateDialogTest, DeadServerEndsInTheFailureTextAndTheWindowAnswersMeanwhile)
{
    SilentListener silent;
    settings.versionFileUrl = silent.url(kVersionPath);
    settings.versionTimeoutMs = 300;
    UpdateDialog dialog(settings, log.hooks(), prompter);
    QSignalSpy done(&dialog, &UpdateDialog::checkFinished);
    dialog.show();
    EXPECT_EQ(status(&dialog), kChecking);
    EXPECT_TRUE(closeButton(&dialog)->isEnabled());
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(status(&dialog), kFailedText);
    EXPECT_FALSE(startButton(&dialog)->isEnabled());

    settings.versionFileUrl = vtm::test::refusedUrl(kVersionPath);
    auto refused = openChecked();
    EXPECT_EQ(status(refused.get()), kFailedText);
}

TEST_F(UpdateDialogTest, ClosingWhileTheServerHangsEndsTheCheck)
{
    SilentListener silent;
    settings.versionFileUrl = silent.url(kVersionPath);
    settings.versionTimeoutMs = 600000;
    auto dialog = std::make_unique<UpdateDialog>(settings, log.hooks(), prompter);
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
    serveRelease(installer, 5000, sha256Hex(installer), true);
    auto dialog = openChecked();
    auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
    QList<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) { values << value; });
    QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
    EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << "it cancels the download";
    EXPECT_EQ(closeButton(dialog.get())->text(), QStringLiteral("Abbrechen"));
    EXPECT_FALSE(startButton(dialog.get())->isEnabled());

    const struct {
        qint64 bytes;
        int percent;
    } steps[] = {{1000, 20}, {2048, 41}, {4100, 82}, {4999, 100}};
    for (const auto &step : steps) {
        server.allow(kInstallerPath, step.bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == step.percent; }, 30000)) << step.bytes;
        // While it downloads, neither Escape nor the title bar's button closes the window.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        dialog->close();
        EXPECT_TRUE(dialog->isVisible());
    }
    server.allow(kInstallerPath, 5000);
    ASSERT_TRUE(installerStarted());
    EXPECT_EQ(vtm::test::readFile(folder.file(QStringLiteral("vtmtmp.exe"))), installer);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("vtmtmp.exe"))).isExecutable());
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.quits == 1; }, 30000));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LE(values.last(), 100);
    EXPECT_TRUE(prompter.silent()); // nothing failed; nothing unsaved, nothing asked
}

// A long download can be stopped: "Abbrechen" ends it, nothing is written or started, and the
// window offers "Start" and "Schliessen" again.
TEST_F(UpdateDialogTest, AbbrechenStopsTheInstallerDownload)
{
    const QByteArray installer = installerScript(5000);
    serveRelease(installer, 5000, sha256Hex(installer), true);
    auto dialog = openChecked();
    auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
    QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
    server.allow(kInstallerPath, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 20; }, 30000));

    QTest::mouseClick(closeButton(dialog.get()), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startButton(dialog.get())->isEnabled(); }, 30000));
    EXPECT_EQ(closeButton(dialog.get())->text(), QStringLiteral("Schliessen"));
    EXPECT_TRUE(closeButton(dialog.get())->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("vtmtmp.exe"))));
    EXPECT_EQ(log.quits, 0);
    EXPECT_TRUE(prompter.silent()) << "a cancel is no failure";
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
        QFile::remove(folder.file(QStringLiteral("gestartet.txt")));
        serveRelease(installer, c.announced, sha256Hex(installer));
        auto dialog = openChecked();
        auto *bar = child<QProgressBar>(dialog.get(), "UpdateProgressBar");
        int highest = 0;
        QObject::connect(bar, &QProgressBar::valueChanged, bar,
                         [&](int value) { highest = std::max(highest, value); });
        QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
        ASSERT_TRUE(installerStarted()) << c.announced;
        EXPECT_EQ(bar->value(), c.last) << c.announced;
        EXPECT_LE(highest, 100) << c.announced;
    }
}

TEST_F(UpdateDialogTest, RunsNothingThatCannotBeVerified)
{
    const QByteArray installer = installerScript(3000);
    QByteArray tampered = installer;
    tampered.replace("gestartet", "geaendert");
    struct Case {
        const char *name;
        QByteArray served, shaHex;
        bool loopbackAllowed;
        QString message;
        int downloads;
        bool mayRetry;
    } cases[] = {
        {"tampered installer", tampered, sha256Hex(installer), true, kChecksumMismatch, 1, false},
        {"no checksum", installer, QByteArray(), true, kNotVerifiable, 0, false},
        {"plain HTTP not allowed", installer, sha256Hex(installer), false, kNotVerifiable, 0, false},
        {"installer missing on the server", QByteArray(), sha256Hex(installer), true, kDownloadFailed, 1,
         true},
    };
    for (const Case &c : cases) {
        TempProgramFolder caseFolder;
        TestHttpServer caseServer;
        settings.versionFileUrl = caseServer.url(kVersionPath);
        settings.allowLoopbackHttp = c.loopbackAllowed;
        QByteArray version =
            "2.4.0\r\n" + caseServer.url(kInstallerPath).toUtf8() + "\r\n3000\r\n" + c.shaHex;
        caseServer.serve(kVersionPath, version);
        if (!c.served.isEmpty())
            caseServer.serve(kInstallerPath, c.served);
        prompter.shown.clear();

        auto dialog = openChecked();
        QSignalSpy ended(dialog.get(), &UpdateDialog::startEnded);
        QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(30000)) << c.name;
        EXPECT_EQ(prompter.shown, QList{test::warningShown(c.message)}) << c.name;
        EXPECT_EQ(caseServer.requestCount(kInstallerPath), c.downloads) << c.name;
        EXPECT_FALSE(QFile::exists(caseFolder.file(QStringLiteral("vtmtmp.exe")))) << c.name;
        EXPECT_EQ(log.quits, 0) << c.name;
        EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << c.name;
        EXPECT_EQ(startButton(dialog.get())->isEnabled(), c.mayRetry) << c.name;
    }
}

TEST_F(UpdateDialogTest, AsksToSaveUnsavedChangesFirst)
{
    using Answer = Prompter::Answer;
    const QByteArray installer = installerScript(4000);
    struct Case {
        const char *name;
        bool modified;
        QList<Answer> answers;
        bool saveSucceeds;
        int questions, saves;
        bool runs;
    } cases[] = {
        {"nothing unsaved", false, {}, true, 0, 0, true},
        {"yes, saved", true, {Answer::Yes}, true, 1, 1, true},
        {"yes, save dialog cancelled", true, {Answer::Yes}, false, 1, 1, false},
        {"no", true, {Answer::No}, true, 1, 0, true},
        {"cancel", true, {Answer::Cancel}, true, 1, 0, false},
    };
    for (const Case &c : cases) {
        TempProgramFolder caseFolder;
        TestHttpServer caseServer;
        settings.versionFileUrl = caseServer.url(kVersionPath);
        caseServer.serve(kVersionPath, "2.4.0\r\n" + caseServer.url(kInstallerPath).toUtf8() +
                                           "\r\n4000\r\n" + sha256Hex(installer) + "\r\n");
        caseServer.serve(kInstallerPath, installer);
        log = MainWindowLog{};
        log.modified = c.modified;
        log.saveSucceeds = c.saveSucceeds;
        prompter.shown.clear();
        prompter.answers = c.answers;

        auto dialog = openChecked();
        QSignalSpy ended(dialog.get(), &UpdateDialog::startEnded);
        QTest::mouseClick(startButton(dialog.get()), Qt::LeftButton);
        if (c.runs) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return vtm::test::readFile(caseFolder.file(QStringLiteral("gestartet.txt"))) ==
                           "/SILENT\n";
                },
                30000))
                << c.name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return log.quits == 1; }, 30000)) << c.name;
        } else {
            EXPECT_EQ(ended.count(), 1) << c.name;
            EXPECT_EQ(caseServer.requestCount(kInstallerPath), 0) << c.name;
            EXPECT_EQ(log.quits, 0) << c.name;
            EXPECT_TRUE(startButton(dialog.get())->isEnabled()) << c.name;
            EXPECT_TRUE(closeButton(dialog.get())->isEnabled()) << c.name;
        }
        EXPECT_EQ(prompter.questions(), QStringList(c.questions, kSaveQuestion)) << c.name;
        EXPECT_EQ(log.saves, c.saves) << c.name;
        EXPECT_EQ(prompter.shown.size(), c.questions) << c.name << ": no message besides the question";
    }
}
