// SPDX-License-Identifier: GPL-3.0-or-later
#include "../net/ftptestserver.h"
#include "fakes.h"
#include "memorysecretstore.h"
#include "net/ftpupload.h"
#include "project/project.h"
#include "project/projectdocument.h"
#include "testsupport.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/afterrun/uploadsummary.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::FtpServerOptions;
using vtm::test::FtpTestServer;
using vtm::test::MemorySecretStore;
using vtm::test::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

namespace {

// A gallery as a run leaves it: S/index.html and the picture folder S/index_img.
struct Gallery {
    // The temporary folder is the gallery's root. relative lists the files as the server should
    // receive them, and paths lists their local absolute paths in the same order.
    QTemporaryDir dir;
    QStringList relative = {QStringLiteral("index.html"), QStringLiteral("index_img/tn_Strand am Meer.jpg"),
                            QStringLiteral("index_img/Strand am Meer.jpg"),
                            QStringLiteral("index_img/Strand am Meer.jpg.html")};
    QStringList paths;
    Gallery()
    {
        // File n gets content(n), so the four files have 40000, 80000, 120000 and 160000 bytes,
        // and index.html is the smallest.
        int n = 0;
        for (const QString &r : std::as_const(relative)) {
            const QString path = dir.filePath(r);
            QDir().mkpath(QFileInfo(path).absolutePath());
            vtm::test::writeFile(path, content(n++));
            paths << path;
        }
    }
    // A fixed byte pattern per file. The added n makes equal offsets differ between files, so a
    // file stored under the wrong name does not compare equal. The pattern lets tests compare
    // whole files or check that a file is a prefix of its content.
    static QByteArray content(int n)
    {
        QByteArray bytes;
        for (int i = 0; i < 40000 * (n + 1); ++i)
            bytes += char((i * 31 + n) % 256);
        return bytes;
    }
};

template <typename T> T *child(QWidget &w, const QString &name)
{
    // A missing widget fails the expectation with its object name, but null is still returned to
    // the caller.
    T *widget = w.findChild<T *>(name);
    EXPECT_NE(widget, nullptr) << qPrintable(name);
    return widget;
}

QString text(QWidget &w, const char *name)
{
    return child<QLabel>(w, QLatin1String(name))->text();
}

struct Fixture {
    Gallery gallery;
    ProjectDocument document;
    Project &project = document.project();
    ScriptedPrompter prompter;
    MemorySecretStore store;
    // asked records each password question as server and user. answer is what those questions get
    // back, and while it stays empty the question counts as declined.
    QList<QPair<QString, QString>> asked;
    std::optional<QString> answer;
    QStringList askedPlain; // servers the plain-login question was put for
    // The first value lets the login go on, as the later test shows: "false" sends nothing. The
    // second value stops further questions for that server.
    PlainLoginAnswer plainAnswer{true, false};

    std::unique_ptr<FtpAssistant> open(const FtpTestServer &server, const QString &folder)
    {
        // Points the project at the gallery and the server, and puts the server's password into
        // the store under "user@address", the key the assistant looks it up by.
        project.Settings.SaveDir = gallery.dir.path();
        project.Settings.Server = server.address();
        project.Settings.User = server.options().user;
        project.Settings.ServerDir = folder;
        store.passwords[server.options().user + QLatin1Char('@') + server.address()] =
            server.options().password;
        // The gallery's local paths are the upload list, in the order of relative.
        auto assistant = std::make_unique<FtpAssistant>(document, gallery.paths, prompter, store);
        assistant->setPasswordAsker([this](const QString &server, const QString &user) {
            asked << qMakePair(server, user);
            return answer;
        });
        assistant->setPlainLoginAsker([this](const QString &server) {
            askedPlain << server;
            return plainAnswer;
        });
        assistant->show();
        return assistant;
    }

    // Weiter, Start, and wait until the upload has ended.
    UploadResult run(FtpAssistant &assistant)
    {
        // The spy exists before the clicks, so a finish that happens during them is counted. A run
        // that never finishes within 60 s yields a default UploadResult.
        QSignalSpy finished(&assistant, &FtpAssistant::uploadFinished);
        QTest::mouseClick(child<QPushButton>(assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(assistant, QStringLiteral("cmdDownload")), Qt::LeftButton);
        EXPECT_TRUE(finished.size() == 1 || finished.wait(60000));
        return finished.isEmpty() ? UploadResult{} : finished.first().first().value<UploadResult>();
    }
};

void expectOnServer(const FtpTestServer &server, const QString &folder, const Gallery &gallery, int count)
{
    for (int i = 0; i < gallery.relative.size(); ++i) {
        // cleanPath collapses the doubled slash that arises when folder is "/", e.g. root + "/" +
        // "/" + "index.html".
        const QString path = QDir::cleanPath(server.root() + folder + QLatin1Char('/') + gallery.relative[i]);
        // The first count files must have arrived with exactly their content, and every later one
        // must be absent.
        if (i < count)
            EXPECT_TRUE(vtm::test::readFile(path) == Gallery::content(i)) << qPrintable(path);
        else
            EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    }
}

enum class Parts { Removed, MayStay };

// After a break the pages, which go up after the pictures, are not there yet. A cancel removes the
// new pictures it cut short; a line that died cannot, so such a beginning may stay (nothing links
// to it) until the next upload replaces it.
void expectOnlyWholePicturesOnServer(const FtpTestServer &server, const Gallery &gallery,
                                     Parts parts = Parts::Removed)
{
    for (int i = 0; i < gallery.relative.size(); ++i) {
        // Checks only the server root, so it fits uploads into "/". Pages must be absent; a
        // picture that is present must be whole, or with MayStay at least a beginning of its
        // content.
        const QString path = QDir::cleanPath(server.root() + QLatin1Char('/') + gallery.relative[i]);
        if (gallery.relative[i].endsWith(QLatin1String(".html"))) {
            EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
        } else if (QFileInfo::exists(path)) {
            const QByteArray arrived = vtm::test::readFile(path);
            if (parts == Parts::MayStay)
                EXPECT_TRUE(Gallery::content(i).startsWith(arrived)) << qPrintable(path);
            else
                EXPECT_TRUE(arrived == Gallery::content(i)) << qPrintable(path);
        }
    }
}

} // namespace

TEST(FtpAssistant, StepsAndButtons)
{
    ProjectDocument document;
    Project &project = document.project();
    ScriptedPrompter prompter;
    MemorySecretStore store;
    FtpAssistant assistant(document, {}, prompter, store);
    assistant.show();
    auto *next = child<QPushButton>(assistant, QStringLiteral("cmdNext"));
    auto *previous = child<QPushButton>(assistant, QStringLiteral("cmdPrevious"));
    auto *start = child<QPushButton>(assistant, QStringLiteral("cmdDownload"));
    // At step 0 only Next is enabled and default and the first frame is enabled; at step 1
    // Previous is enabled, Start is default and the second frame is enabled. The step label in
    // bold follows the current step.
    const auto expectStep = [&](int step) {
        EXPECT_EQ(assistant.currentStep(), step);
        EXPECT_EQ(next->isEnabled(), step == 0);
        EXPECT_EQ(next->isDefault(), step == 0);
        EXPECT_EQ(previous->isEnabled(), step == 1);
        EXPECT_EQ(start->isDefault(), step == 1);
        EXPECT_EQ(child<QWidget>(assistant, QStringLiteral("fraMain(0)"))->isEnabled(), step == 0);
        EXPECT_EQ(child<QWidget>(assistant, QStringLiteral("fraMain(1)"))->isEnabled(), step == 1);
        EXPECT_EQ(child<QLabel>(assistant, QStringLiteral("lblSteps(0)"))->font().bold(), step == 0);
        EXPECT_EQ(child<QLabel>(assistant, QStringLiteral("lblSteps(1)"))->font().bold(), step == 1);
    };
    expectStep(0);
    QTest::mouseClick(next, Qt::LeftButton);
    expectStep(1);
    QTest::mouseClick(previous, Qt::LeftButton);
    expectStep(0);
    QTest::mouseClick(child<QPushButton>(assistant, QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(assistant.isVisible());
    EXPECT_FALSE(project.Modified);
    // silent means the prompter showed no message at all during the steps.
    EXPECT_TRUE(prompter.silent());
}

TEST(FtpAssistant, FieldsAreBoundToTheProjectAndMarkItOnlyOnARealChange)
{
    ProjectDocument document;
    Project &project = document.project();
    project.Settings.Server = QStringLiteral("ftp.example.org");
    project.Settings.User = QStringLiteral("anna");
    project.Settings.ServerDir = QStringLiteral("/galerie");
    ScriptedPrompter prompter;
    MemorySecretStore store;
    // The store holds the password under "user@server", so the assistant fills the password field
    // from it.
    store.passwords[QStringLiteral("anna@ftp.example.org")] = QStringLiteral("aus dem Speicher");
    FtpAssistant assistant(document, {}, prompter, store);
    assistant.show();
    auto *pass = child<QLineEdit>(assistant, QStringLiteral("txtPass"));
    EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pass->text(), QStringLiteral("aus dem Speicher"));
    EXPECT_TRUE(project.Settings.Pass.isEmpty());
    EXPECT_FALSE(project.Modified); // filling the fields is no edit

    auto *server = child<QLineEdit>(assistant, QStringLiteral("txtServer"));
    auto *dir = child<QLineEdit>(assistant, QStringLiteral("txtServerDir"));
    assistant.activateWindow();
    dir->setFocus();
    // QTRY_COMPARE retries because the selection on focus may arrive through later events.
    QTRY_COMPARE(dir->selectedText(), QStringLiteral("/galerie")); // focus selects the whole text
    // Setting the text it already has must not count as an edit.
    server->setText(QStringLiteral("ftp.example.org"));            // same text
    EXPECT_FALSE(project.Modified);
    const QList<QPair<QString, QString *>> fields = {
        {QStringLiteral("txtServer"), &project.Settings.Server},
        {QStringLiteral("txtUser"), &project.Settings.User},
        {QStringLiteral("txtServerDir"), &project.Settings.ServerDir},
    };
    for (const auto &[name, field] : fields) {
        // Modified is reset for each field, so each edit has to mark the project on its own.
        // end(false) places the cursor after the text, so the typed x is appended.
        project.Modified = false;
        auto *edit = child<QLineEdit>(assistant, name);
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("x"));
        EXPECT_TRUE(project.Modified) << qPrintable(name);
        EXPECT_TRUE(field->endsWith(QLatin1Char('x'))) << qPrintable(name);
    }
}

TEST(FtpAssistant, TheConnectionsFieldTakesOneToEightAndTheUploadGoesOverThatMany)
{
    const struct {
        const char *typed;
        int stored;
        const char *status;
    } cases[] = {
        {"1", 1, "Übertragung über 1 Verbindung"},
        {"2", 2, "Übertragung über 2 Verbindungen gleichzeitig"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        FtpTestServer server;
        ASSERT_TRUE(server.running());
        Fixture f;
        // Starts at 5 so that every refused input can be seen leaving the stored count untouched.
        f.project.Settings.Connections = 5;
        auto assistant = f.open(server, QStringLiteral("/"));
        auto *field = child<QLineEdit>(*assistant, QStringLiteral("txtConnections"));
        EXPECT_EQ(field->text(), QStringLiteral("5"));
        EXPECT_FALSE(f.project.Modified);
        // What is no count of connections the project does not take; the field shows the last
        // one again when the user goes on.
        for (const char *refused : {"9", "0", ""}) {
            // selectAll makes typing replace the whole field. The empty case deletes the selection
            // with Backspace.
            field->selectAll();
            if (*refused)
                QTest::keyClicks(field, QLatin1String(refused));
            else
                QTest::keyClick(field, Qt::Key_Backspace);
            EXPECT_EQ(f.project.Settings.Connections, 5) << refused;
            EXPECT_FALSE(f.project.Modified) << refused;
        }
        // Going to the next step shows the stored 5 again in place of the refused input.
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
        EXPECT_EQ(field->text(), QStringLiteral("5"));
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdPrevious")), Qt::LeftButton);
        field->selectAll();
        // With the field selected, typing "1" or "2" replaces 5 and is stored, marking the
        // project.
        QTest::keyClicks(field, QLatin1String(c.typed));
        EXPECT_EQ(f.project.Settings.Connections, c.stored);
        EXPECT_TRUE(f.project.Modified);
        const UploadResult result = f.run(*assistant);
        EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        expectOnServer(server, QStringLiteral("/"), f.gallery, int(f.gallery.paths.size()));
        EXPECT_EQ(text(*assistant, "lblConnections"), QString::fromUtf8(c.status));
        // The connection that looked at the server goes on sending: as many logins as connections.
        EXPECT_EQ(server.logins().size(), c.stored);
    }
}

TEST(FtpAssistant, UploadsTheGalleryIntoTheTargetFolderAndNormalisesIt)
{
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("\\web\\galerie\\"), QStringLiteral("/web/galerie")},
    };
    for (const auto &[typed, folder] : cases) {
        SCOPED_TRACE(qPrintable(folder));
        FtpTestServer server;
        ASSERT_TRUE(server.running());
        Fixture f;
        auto assistant = f.open(server, typed);
        const UploadResult result = f.run(*assistant);
        EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        expectOnServer(server, folder, f.gallery, int(f.gallery.paths.size()));
        EXPECT_EQ(child<QLineEdit>(*assistant, QStringLiteral("txtServerDir"))->text(), folder);
        EXPECT_EQ(f.project.Settings.ServerDir, folder);
        // Modified only when normalising changed the text. Both cases here change it, since "" is
        // not "/".
        EXPECT_EQ(f.project.Modified, typed != folder);
        EXPECT_TRUE(f.prompter.silent());
        EXPECT_TRUE(f.asked.isEmpty()); // the store knew the password
        EXPECT_TRUE(assistant->isVisible()) << "the summary stays until the user closes it";
        EXPECT_EQ(text(*assistant, "lblSummary"), uploadSummary(result));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The last reports: the last file (the index page goes up last) complete, every byte of
        // the gallery sent.
        qint64 total = 0;
        for (const QString &p : std::as_const(f.gallery.paths))
            total += QFileInfo(p).size();
        // index.html goes up last, so the last file line shows its 40000 bytes, and the total line
        // shows 40000 + 80000 + 120000 + 160000 = 400000.
        const qint64 last = QFileInfo(f.gallery.paths.first()).size();
        EXPECT_EQ(text(*assistant, "lblUpload(0)"), QStringLiteral("index.html wird geladen..."));
        EXPECT_EQ(text(*assistant, "lblUpload(1)"),
                  QStringLiteral("%1 Bytes von %1 Bytes geladen...").arg(last));
        EXPECT_EQ(text(*assistant, "lblUpload(2)"),
                  QStringLiteral("%1 Bytes von %1 Bytes geladen...").arg(total));
        // Both progress bars end at 100 after a complete upload.
        EXPECT_EQ(child<QProgressBar>(*assistant, QStringLiteral("WizardProgressBarStep"))->value(), 100);
        EXPECT_EQ(child<QProgressBar>(*assistant, QStringLiteral("WizardProgressBarTotal"))->value(), 100);
    }
}

TEST(FtpAssistant, WrongPasswordShowsTheMessageNamingTheServerAndCloses)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    auto assistant = f.open(server, QStringLiteral("/"));
    auto *pass = child<QLineEdit>(*assistant, QStringLiteral("txtPass"));
    // The typed password overrides the stored one for this upload. The error must name the server
    // and must not repeat the password.
    pass->setText(QStringLiteral("falsch-XYZ"));
    const UploadResult result = f.run(*assistant);
    EXPECT_EQ(result.status, UploadResult::Status::ConnectionFailed);
    EXPECT_EQ(f.prompter.texts(Kind::Error), QStringList{connectionFailureMessage(server.address())});
    EXPECT_FALSE(f.prompter.texts(Kind::Error).join(QString()).contains(QStringLiteral("falsch-XYZ")));
    EXPECT_FALSE(assistant->isVisible());
    // A failed login leaves nothing on the server, and the wait cursor is gone again.
    EXPECT_TRUE(QDir(server.root()).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FtpAssistant, ServerGoingAwayShowsTheMessageAndCloses)
{
    FtpServerOptions options;
    // The server goes away after one file, so at most one picture, possibly incomplete, reaches
    // it.
    options.dieAfterFiles = 1;
    FtpTestServer server(options);
    ASSERT_TRUE(server.running());
    Fixture f;
    auto assistant = f.open(server, QStringLiteral("/"));
    const UploadResult result = f.run(*assistant);
    EXPECT_EQ(result.status, UploadResult::Status::ConnectionFailed);
    EXPECT_EQ(f.prompter.texts(Kind::Error), QStringList{connectionFailureMessage(server.address())});
    EXPECT_FALSE(assistant->isVisible());
    expectOnlyWholePicturesOnServer(server, f.gallery, Parts::MayStay);
}

TEST(FtpAssistant, CancelDuringTheUploadStopsAndLeavesOnlyWholeFiles)
{
    FtpServerOptions options;
    // The server holds back the thumbnail, so the cancel below lands while a file is under way.
    options.holdFile = QStringLiteral("tn_Strand am Meer.jpg");
    FtpTestServer server(options);
    ASSERT_TRUE(server.running());
    Fixture f;
    auto assistant = f.open(server, QStringLiteral("/"));
    QSignalSpy finished(assistant.get(), &FtpAssistant::uploadFinished);
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdDownload")), Qt::LeftButton);
    EXPECT_TRUE(assistant->uploadRunning());
    EXPECT_NE(QApplication::overrideCursor(), nullptr); // the hourglass
    // Waits until the server is holding the file. Only then does Cancel hit a running transfer.
    QTRY_VERIFY_WITH_TIMEOUT(server.holding(), 30000);
    // The window stays responsive while a file is on its way.
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_TRUE(assistant->isVisible());
    // Releasing lets the held transfer end, so the assistant can report the cancellation.
    server.release();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.first().first().value<UploadResult>().status, UploadResult::Status::Cancelled);
    EXPECT_TRUE(f.prompter.silent());
    EXPECT_TRUE(
        text(*assistant, "lblSummary").startsWith(QStringLiteral("Die Übertragung wurde abgebrochen.")));
    // After a cancelled upload the summary stays; a second Cancel closes the window.
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_FALSE(assistant->isVisible());
    expectOnlyWholePicturesOnServer(server, f.gallery);
}

TEST(FtpAssistant, PasswordIsAskedForWhenNoneIsKnownAndKeptOnlyInTheStore)
{
    for (const bool storeRunning : {true, false}) {
        SCOPED_TRACE(storeRunning ? "store running" : "no store");
        FtpTestServer server;
        ASSERT_TRUE(server.running());
        Fixture f;
        f.answer = server.options().password;
        auto assistant = f.open(server, QStringLiteral("/"));
        // open put the password into the store, so both the store and the field are emptied
        // afterwards to make the assistant ask.
        f.store.passwords.clear();
        f.store.running = storeRunning;
        child<QLineEdit>(*assistant, QStringLiteral("txtPass"))->clear();
        const UploadResult result = f.run(*assistant);
        EXPECT_EQ(result.status, UploadResult::Status::Completed);
        // The assistant asks exactly once, with the server address and user. The answer is kept in
        // the store only while the store runs, and never in the project.
        EXPECT_EQ(f.asked, (QList<QPair<QString, QString>>{{server.address(), server.options().user}}));
        EXPECT_EQ(f.store.passwords.value(server.options().user + QLatin1Char('@') + server.address()),
                  storeRunning ? server.options().password : QString());
        EXPECT_TRUE(f.project.Settings.Pass.isEmpty());
        expectOnServer(server, QStringLiteral("/"), f.gallery, int(f.gallery.paths.size()));
    }
}

TEST(FtpAssistant, DecliningThePasswordQuestionStartsNothing)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    // answer stays empty here, so the password question is declined.
    auto assistant = f.open(server, QStringLiteral("/"));
    f.store.passwords.clear();
    child<QLineEdit>(*assistant, QStringLiteral("txtPass"))->clear();
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdDownload")), Qt::LeftButton);
    // A declined question starts no upload and leaves the window open with Start enabled, so the
    // user can try again.
    EXPECT_EQ(f.asked.size(), 1);
    EXPECT_FALSE(assistant->uploadRunning());
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_TRUE(child<QPushButton>(*assistant, QStringLiteral("cmdDownload"))->isEnabled());
}

TEST(FtpAssistant, OldProjectPasswordMovesIntoTheStore)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    // The field shows the old project password without marking the project. After the upload the
    // password is in the store and cleared from the project, which counts as a change.
    f.project.Settings.Pass = server.options().password; // read from an old project file
    auto assistant = f.open(server, QStringLiteral("/"));
    f.store.passwords.clear();
    EXPECT_EQ(child<QLineEdit>(*assistant, QStringLiteral("txtPass"))->text(), server.options().password);
    EXPECT_FALSE(f.project.Modified);
    const UploadResult result = f.run(*assistant);
    EXPECT_EQ(result.status, UploadResult::Status::Completed);
    EXPECT_EQ(f.store.passwords.value(server.options().user + QLatin1Char('@') + server.address()),
              server.options().password);
    EXPECT_TRUE(f.project.Settings.Pass.isEmpty());
    EXPECT_TRUE(f.project.Modified); // the next save writes the key empty
}

TEST(FtpAssistant, DoesNotOpenWhileAGenerationRuns)
{
    ProjectDocument document;
    Project &project = document.project();
    // While a generation runs, openFor returns null and opens no assistant.
    project.GenerationRunning = true;
    ScriptedPrompter prompter;
    MemorySecretStore store;
    EXPECT_EQ(FtpAssistant::openFor(document, {}, prompter, store, nullptr), nullptr);
}

TEST(FtpAssistant, FilesThatDidNotArriveAreListedAtTheEnd)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    const QString gone = f.gallery.paths.at(1);
    // The missing file does not stop the upload. It ends as Completed with one warning naming the
    // path, and the summary counts 1 file not sent.
    QFile::remove(gone); // removed between the run and the upload
    auto assistant = f.open(server, QStringLiteral("/"));
    const UploadResult result = f.run(*assistant);
    EXPECT_EQ(result.status, UploadResult::Status::Completed);
    const QStringList warnings = f.prompter.texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(gone)) << qPrintable(warnings.first());
    EXPECT_TRUE(f.prompter.texts(Kind::Error).isEmpty());
    EXPECT_TRUE(text(*assistant, "lblSummary").contains(QStringLiteral("Nicht übertragen: 1 Datei")))
        << qPrintable(text(*assistant, "lblSummary"));
}

TEST(FtpAssistant, OffersOnlyTheChangedFilesAndRemovesStaleOnesOnlyWhenTheUserAgrees)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    {
        auto first = f.open(server, QStringLiteral("/web"));
        QTest::mouseClick(child<QPushButton>(*first, QStringLiteral("cmdNext")), Qt::LeftButton);
        // On the first upload all 4 files count as changed, so "only changed" cannot be chosen and
        // there is nothing stale to offer.
        EXPECT_EQ(text(*first, "lblChanged"), QStringLiteral("4 von 4 Dateien haben sich geändert"));
        EXPECT_FALSE(child<QCheckBox>(*first, QStringLiteral("chkOnlyChanged"))->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(*first, QStringLiteral("chkDeleteStale"))->isVisible());
        // run clicks Next itself, so the test goes back a step first.
        QTest::mouseClick(child<QPushButton>(*first, QStringLiteral("cmdPrevious")), Qt::LeftButton);
        ASSERT_EQ(f.run(*first).status, UploadResult::Status::Completed);
    }
    ASSERT_EQ(server.stored().size(), 4);

    QByteArray changed = Gallery::content(1);
    // Flipping the lowest bit of the first byte changes the file without changing its size, and it
    // must still count as the one changed file.
    changed[0] = char(changed[0] ^ 1);
    vtm::test::writeFile(f.gallery.paths[1], changed);
    {
        auto second = f.open(server, QStringLiteral("/web"));
        QTest::mouseClick(child<QPushButton>(*second, QStringLiteral("cmdNext")), Qt::LeftButton);
        EXPECT_EQ(text(*second, "lblChanged"), QStringLiteral("1 von 4 Dateien haben sich geändert"));
        auto *onlyChanged = child<QCheckBox>(*second, QStringLiteral("chkOnlyChanged"));
        EXPECT_TRUE(onlyChanged->isEnabled() && onlyChanged->isChecked());
        QTest::mouseClick(child<QPushButton>(*second, QStringLiteral("cmdPrevious")), Qt::LeftButton);
        ASSERT_EQ(f.run(*second).status, UploadResult::Status::Completed);
        // The bars count what was sent, not the gallery.
        EXPECT_EQ(text(*second, "lblUpload(2)"),
                  QStringLiteral("%1 Bytes von %1 Bytes geladen...").arg(changed.size()));
    }
    // The second upload sent only the changed file, under the target folder.
    EXPECT_EQ(server.stored().mid(4), QStringList{QStringLiteral("web/") + f.gallery.relative[1]});

    const QString stale = server.root() + QStringLiteral("/web/") + f.gallery.relative[3];
    // Dropping the last path leaves its copy on the server without a local file, so that copy is
    // stale.
    f.gallery.paths.removeLast();
    for (const bool agree : {false, true}) {
        auto assistant = f.open(server, QStringLiteral("/web"));
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
        EXPECT_TRUE(text(*assistant, "lblStale").contains(f.gallery.relative[3]));
        auto *remove = child<QCheckBox>(*assistant, QStringLiteral("chkDeleteStale"));
        EXPECT_TRUE(remove->isVisible());
        // Removing stale files is off by default. Only a checked box deletes the stale copy, so it
        // survives the first pass and is gone after the second.
        EXPECT_FALSE(remove->isChecked());
        remove->setChecked(agree);
        QSignalSpy finished(assistant.get(), &FtpAssistant::uploadFinished);
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdDownload")), Qt::LeftButton);
        ASSERT_TRUE(finished.size() == 1 || finished.wait(60000));
        EXPECT_EQ(QFileInfo::exists(stale), !agree);
    }
    // Five stored files in all: the two last uploads sent nothing new.
    EXPECT_EQ(server.stored().size(), 5);
}

// The notice that plain FTP sends the password readable showed for a second before the window
// closed: the user is asked before, once per server until "nicht mehr fragen".
TEST(FtpAssistant, AsksBeforeALoginMayGoOutUnencrypted)
{
    // Clears the FTP group of the program's settings, so an earlier "nicht mehr fragen" cannot
    // hide the question. It is cleared again at the end.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
              QStringLiteral("Vignettarium"))
        .remove(QStringLiteral("FTP"));
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    Fixture f;
    {
        f.plainAnswer = {false, false};
        auto assistant = f.open(server, QStringLiteral("/"));
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdNext")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*assistant, QStringLiteral("cmdDownload")), Qt::LeftButton);
        EXPECT_EQ(f.askedPlain, QStringList{server.address()});
        EXPECT_FALSE(assistant->uploadRunning()) << "\"Nein\" sends nothing";
        EXPECT_TRUE(server.stored().isEmpty());
        EXPECT_TRUE(assistant->isVisible());
    }
    f.askedPlain.clear();
    // Yes together with "nicht mehr fragen": the question is asked once here, and not for the next
    // upload to the same server.
    f.plainAnswer = {true, true};
    {
        auto assistant = f.open(server, QStringLiteral("/"));
        ASSERT_EQ(f.run(*assistant).status, UploadResult::Status::Completed);
        EXPECT_EQ(f.askedPlain.size(), 1);
    }
    f.askedPlain.clear();
    {
        auto assistant = f.open(server, QStringLiteral("/"));
        ASSERT_EQ(f.run(*assistant).status, UploadResult::Status::Completed);
        EXPECT_TRUE(f.askedPlain.isEmpty()) << "\"nicht mehr fragen\" holds for this server";
    }
    // Encrypted protocols and logins without a password need no question.
    EXPECT_TRUE(plainLoginNeedsNoQuestion(QStringLiteral("sftp://example.org")));
    EXPECT_TRUE(plainLoginNeedsNoQuestion(QStringLiteral("ftps://example.org")));
    EXPECT_FALSE(plainLoginNeedsNoQuestion(QStringLiteral("ftp://example.org")));
    EXPECT_FALSE(plainLoginNeedsNoQuestion(QStringLiteral("example.org:2121")));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
              QStringLiteral("Vignettarium"))
        .remove(QStringLiteral("FTP"));
}

TEST(UploadSummary, NamesWhatWasSentUnchangedRemovedAndFailed)
{
    UploadResult done;
    done.sent = {QStringLiteral("/g/a.html")};
    // Counts take the singular for 1 and the plural otherwise, 0 included. "Nicht mehr zur Galerie
    // gehörig, auf dem Server belassen" counts stale minus deleted: 2 - 1 = 1.
    done.skipped = QStringList(90, QStringLiteral("/g/x.jpg"));
    done.stale = {QStringLiteral("alt.html"), QStringLiteral("alt.jpg")};
    done.deleted = {QStringLiteral("alt.html")};
    EXPECT_EQ(uploadSummary(done),
              QStringLiteral("Die Übertragung ist beendet.\n"
                             "Gesendet: 1 Datei\n"
                             "Unverändert auf dem Server: 90 Dateien\n"
                             "Vom Server entfernt: 1 Datei\n"
                             "Nicht übertragen: 0 Dateien\n"
                             "Nicht mehr zur Galerie gehörig, auf dem Server belassen: 1 Datei"));
    // "0 von 91": nothing had changed; the user still reads that the upload happened.
    UploadResult nothing;
    // 91 files unchanged and none sent still yields the lines for both counts.
    nothing.skipped = QStringList(91, QStringLiteral("/g/x.jpg"));
    EXPECT_TRUE(uploadSummary(nothing).contains(QStringLiteral("Gesendet: 0 Dateien")));
    EXPECT_TRUE(uploadSummary(nothing).contains(QStringLiteral("Unverändert auf dem Server: 91 Dateien")));
    // A cancelled result changes only the first line of the summary.
    nothing.status = UploadResult::Status::Cancelled;
    EXPECT_TRUE(uploadSummary(nothing).startsWith(QStringLiteral("Die Übertragung wurde abgebrochen.")));
}
