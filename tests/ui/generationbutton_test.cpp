// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "fakes.h"
#include "project/filestamp.h"
#include "project/presentationcheck.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace vtm;
using Outcome = GenerationReport::Outcome;

Q_DECLARE_METATYPE(vtm::GenerationReport::Outcome)

namespace {

// Fixture that builds a shown main window with a scripted prompter and a temporary program folder.
// It adds a "galerie" output directory and a minimal page pattern file, so every test starts from
// the same settings before it adds pictures.
class GenerationButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned DesktopParts gives the tests direct access to the picture list panel and
        // the generation controller that the window was assembled with.
        parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        // The fixture starts on tab index 3. The colour test switches to index 2 to type and goes
        // back to 3 before each run.
        window.tabs()->setCurrentIndex(3);
        window.show();
        QDir(folder.path()).mkpath(QStringLiteral("galerie"));
        ProjectSettings &s = window.project().Settings;
        // defaultSettings replaces the whole Settings object, so the assignments below must follow
        // it or they would be overwritten.
        s = defaultSettings(folder.path());
        s.SaveDir = folder.file(QStringLiteral("galerie"));
        s.optPattern = 1;
        s.txtPattern = folder.file(QStringLiteral("eigen.html"));
        // The pattern holds only the source placeholder inside html and body tags, so checks on
        // page content depend on nothing else in a design.
        test::writeFile(s.txtPattern, "<html><body><VIGNETTARIUM_SOURCE></body></html>");
    }

    // Writes count 16x12 pictures into fotos/ and appends them to the project's current pictures,
    // so repeated calls accumulate. For example, addPictures(3) adds bild000.jpg to bild002.jpg.
    // ASSERT_TRUE in this void helper only returns from the helper; the calling test carries on
    // after a failed write.
    void addPictures(int count)
    {
        QList<PictureEntry> pictures = window.project().Pictures;
        for (int i = 0; i < count; ++i) {
            // arg(i, 3, 10, '0') pads to three digits, so i = 7 gives "bild007.jpg". This matches
            // the names that pageOf builds.
            const QString name = QStringLiteral("bild%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(test::writePicture(folder.file(QStringLiteral("fotos/") + name), 16, 12));
            pictures << newPictureEntry(folder.file(QStringLiteral("fotos")), name);
        }
        // As a loaded project brings them, so that the list's rows know of them.
        parts.pictures->placeValues(window.project().Settings.chkGFX, pictures);
    }
    // The window's create button, which the tests both click and read. Its caption becomes
    // "Abbrechen" while a run is active and returns to "Galerie erstellen" afterwards.
    QPushButton *button() const { return window.createButton(); }
    // Path of the per-picture page under SaveDir/index_img. For example, index 5 gives
    // .../index_img/bild005.jpg.html.
    QString pageOf(int index) const
    {
        return window.project().Settings.SaveDir +
               QStringLiteral("/index_img/bild%1.jpg.html").arg(index, 3, 10, QLatin1Char('0'));
    }
    // Clicks the button and waits until the run it started has ended.
    Outcome runToTheEnd()
    {
        // The spy is created before the click so that no runFinished emission from this run is
        // missed.
        QSignalSpy finished(parts.generation, &GenerationController::runFinished);
        QTest::mouseClick(button(), Qt::LeftButton);
        EXPECT_TRUE(finished.wait(60000));
        // If the 60 s limit passes without runFinished, the spy is empty and the helper reports
        // CheckFailed. A hung run therefore fails the EXPECT above and usually the caller's
        // comparison too.
        return finished.isEmpty() ? Outcome::CheckFailed : finished.first().first().value<Outcome>();
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    MainWindow window;
    DesktopParts parts;
};

TEST_F(GenerationButtonTest, PresentationCheckStopsBeforeAnything)
{
    addPictures(1);
    // A maximum of "0" pictures per line fails the presentation check. That check must stop the
    // click before runStarted is emitted, the caption changes or any file is written.
    window.project().Settings.txtMaxPicsPerLine = QStringLiteral("0");
    const QString caption = button()->text();
    QSignalSpy started(parts.generation, &GenerationController::runStarted);
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(prompter.shown, QList{test::errorShown(presentationCheckMessage())});
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(button()->text(), caption);
    EXPECT_FALSE(window.project().GenerationRunning);
    EXPECT_FALSE(QFileInfo::exists(window.project().Settings.SaveDir + QStringLiteral("/index.html")));
}

TEST_F(GenerationButtonTest, CompletedRunResetsTheWindowAndNamesTheFirstIndexPage)
{
    addPictures(3);
    bool runningStateSeen = false;
    // Samples the window at the moment the run begins. The caption has switched, the tab bar is
    // disabled, the button stays enabled so it can cancel, and the project flag is set.
    QObject::connect(parts.generation, &GenerationController::runStarted, &window, [&] {
        runningStateSeen = button()->text() == QStringLiteral("Abbrechen") &&
                           !window.tabs()->tabBar()->isEnabled() && button()->isEnabled() &&
                           window.project().GenerationRunning;
    });
    QList<int> shown;
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
    ASSERT_NE(bar, nullptr);
    // The bar is checked before any run, together with its fixed grey background and dark blue
    // highlight colours.
    EXPECT_TRUE(bar->isVisible()) << "the bar stands where the hidden placeholder was";
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), QColor(0, 0, 128));
    QObject::connect(bar, &QProgressBar::valueChanged, &window, [&](int v) { shown << v; });

    EXPECT_EQ(runToTheEnd(), Outcome::Completed);
    EXPECT_TRUE(runningStateSeen);
    const QString first = window.project().Settings.SaveDir + QStringLiteral("/index.html");
    EXPECT_TRUE(QFileInfo::exists(first));
    // The message is built from a report with one index page for three pictures and the path of
    // the first index page. The prompter must show exactly that information and nothing else.
    EXPECT_EQ(prompter.shown, QList{test::informationShown(GenerationController::completedMessage(
                                  {Outcome::Completed, {}, 1, first, {}}))});
    EXPECT_TRUE(prompter.texts().value(0).contains(first));
    EXPECT_EQ(button()->text(), QStringLiteral("Galerie erstellen"));
    EXPECT_TRUE(window.tabs()->tabBar()->isEnabled());
    EXPECT_FALSE(window.project().GenerationRunning);
    // After the run the bar is reset to 0. That final reset is why the ordering check below leaves
    // out the last recorded value.
    EXPECT_EQ(bar->value(), 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.contains(100));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end() - 1)) << "the bar only grows during a run";
    // The upload list holds the first index page and the per-picture pages; pageOf(2) is the last
    // of the three.
    EXPECT_TRUE(parts.generation->uploadList().contains(first));
    EXPECT_TRUE(parts.generation->uploadList().contains(pageOf(2)));

    // The follow-up dialog takes the place of the message.
    int pages = -1;
    // Once a completed handler is installed, the report goes to the handler and the prompter stays
    // silent.
    parts.generation->setCompletedHandler([&](const GenerationReport &report) { pages = report.pageCount; });
    prompter.shown.clear();
    EXPECT_EQ(runToTheEnd(), Outcome::Completed);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(prompter.silent());
}

TEST_F(GenerationButtonTest, AllesNeuErstellenConvertsEveryPictureOnceAndIsThenCleared)
{
    addPictures(2);
    ProjectSettings &s = window.project().Settings;
    s.chkGenThumbnails = 1;
    parts.generation->setCompletedHandler([](const GenerationReport &) {});
    const QString thumbnail = s.SaveDir + QStringLiteral("/index_img/tn_bild000.jpg");
    // value_or turns a missing thumbnail into a default FileStamp instead of throwing. A vanished
    // file then shows up as a mismatch.
    const auto stamp = [&] { return stampFile(thumbnail).value_or(FileStamp{}); };
    auto *full = window.findChild<QCheckBox *>(QStringLiteral("chkFullRebuild"));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->text(), QStringLiteral("Alles neu erstellen"));
    EXPECT_FALSE(full->isChecked());

    ASSERT_EQ(runToTheEnd(), Outcome::Completed);
    // Thumbnails are switched on, so the first run creates tn_bild000.jpg. Its stamp is the
    // reference for the two later runs.
    const FileStamp made = stamp();
    ASSERT_EQ(runToTheEnd(), Outcome::Completed);
    EXPECT_EQ(stamp(), made) << "an unchanged picture is kept";

    full->setChecked(true);
    ASSERT_EQ(runToTheEnd(), Outcome::Completed);
    // Only the modification time is compared, because the rebuilt thumbnail is rewritten with the
    // same picture data.
    EXPECT_NE(stamp().mtimeNs, made.mtimeNs) << "every picture is made again";
    EXPECT_FALSE(full->isChecked()) << "the choice holds for one run";
}

// The pages take the colour texts as typed in "Design", not the swatches' values; a text of
// hex digits without "#" gets it, so that the CSS of the designs reads it as a colour.
TEST_F(GenerationButtonTest, PagesTakeTheColourTextsAsTyped)
{
    addPictures(1);
    test::writeFile(window.project().Settings.txtPattern,
                    "<html><body text=\"<VIGNETTARIUM_TEXTCOLOR>\" style=\"<VIGNETTARIUM_BGSTYLE>\">"
                    "<VIGNETTARIUM_SOURCE></body></html>");
    parts.generation->setCompletedHandler([](const GenerationReport &) {});
    window.tabs()->setCurrentIndex(2);
    // Three rows are tested. A bare hex text gets a "#". Texts that already start with "#" stay as
    // typed, even with an invalid digit or in short form. A colour name is also kept as typed.
    const struct {
        const char *text, *background, *expectedText, *expectedBackground;
    } rows[] = {
        {"FF0000", "FFFFCC", "#FF0000", "#FFFFCC"},
        {"#12G456", "#abc", "#12G456", "#abc"},
        {"rot", "#336699", "rot", "#336699"},
    };
    for (const auto &row : rows) {
        auto *text = window.findChild<QLineEdit *>(QStringLiteral("txtTextColor"));
        auto *background = window.findChild<QLineEdit *>(QStringLiteral("txtBGColor"));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(background, nullptr);
        text->clear();
        // keyClicks types the text key by key, as a user would, into the freshly cleared field.
        QTest::keyClicks(text, QLatin1String(row.text));
        background->clear();
        QTest::keyClicks(background, QLatin1String(row.background));
        // Each row runs from tab 3 and then returns to tab 2 for the next row's typing.
        window.tabs()->setCurrentIndex(3);
        ASSERT_EQ(runToTheEnd(), Outcome::Completed) << row.text;
        const QString page = QString::fromUtf8(
            test::readFile(window.project().Settings.SaveDir + QStringLiteral("/index.html")));
        EXPECT_TRUE(page.contains(QStringLiteral("text=\"%1\"").arg(QLatin1String(row.expectedText))))
            << row.text << " " << page.toStdString();
        EXPECT_TRUE(page.contains(
            QStringLiteral("style=\"background-color:%1\"").arg(QLatin1String(row.expectedBackground))))
            << row.background << " " << page.toStdString();
        window.tabs()->setCurrentIndex(2);
    }
}

TEST_F(GenerationButtonTest, SecondClickCancelsDuringThePagePass)
{
    addPictures(20);
    const QStringList before{QStringLiteral("vorher")};
    // A click that reaches the window while the page pass is at picture 5.
    parts.generation->setPictureHook([this](int index) {
        if (index == 5)
            QMetaObject::invokeMethod(
                &window, [this] { QTest::mouseClick(button(), Qt::LeftButton); },
                Qt::BlockingQueuedConnection);
    });
    EXPECT_EQ(runToTheEnd(), Outcome::Cancelled);
    EXPECT_TRUE(prompter.silent()) << "a cancelled run shows nothing";
    // No earlier run in this fixture completed, so the list is empty. A cancelled run must not
    // replace it.
    EXPECT_TRUE(parts.generation->uploadList().isEmpty()) << "the last completed run's list stays";
    EXPECT_TRUE(QFileInfo::exists(pageOf(5)));
    EXPECT_FALSE(QFileInfo::exists(pageOf(6)));
    EXPECT_FALSE(QFileInfo::exists(window.project().Settings.SaveDir + QStringLiteral("/index.html")));
    EXPECT_EQ(button()->text(), QStringLiteral("Galerie erstellen"));
    EXPECT_TRUE(window.tabs()->tabBar()->isEnabled());
    EXPECT_FALSE(window.project().GenerationRunning);

    // The button starts the next run as usual.
    parts.generation->setPictureHook({});
    EXPECT_EQ(runToTheEnd(), Outcome::Completed);
}

// A clip's web video takes longest: the status line names it while it is made, and the button
// stops it there without leaving a piece of it behind.
TEST_F(GenerationButtonTest, TheStatusNamesTheClipBeingMadeAndTheButtonStopsIt)
{
    const QString clip = folder.file(QStringLiteral("fotos/lang.mkv"));
    QDir().mkpath(folder.file(QStringLiteral("fotos")));
    // Creates a 20 s, 640x480, 30 fps test clip. It is long enough that its conversion is still
    // under way when the status line names it.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x480:r=30:d=20", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-threads", "2", clip}));
    addPictures(1);
    QList<PictureEntry> pictures = window.project().Pictures;
    pictures << newPictureEntry(folder.file(QStringLiteral("fotos")), QStringLiteral("lang.mkv"));
    // The clip is added after the one picture, through the same placeValues call a loaded project
    // uses.
    parts.pictures->placeValues(window.project().Settings.chkGFX, pictures);

    QSignalSpy finished(parts.generation, &GenerationController::runFinished);
    QTest::mouseClick(button(), Qt::LeftButton);
    const QString encoding = QStringLiteral("Video wird umgewandelt: lang.mkv");
    // qWaitFor spins the event loop for up to 30 s until the status line shows the clip's
    // conversion message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.statusBar()->currentMessage() == encoding; }, 30000))
        << window.statusBar()->currentMessage().toStdString();
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.first().first().value<Outcome>(), Outcome::Cancelled);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    const QDir made(window.project().Settings.SaveDir + QStringLiteral("/index_img"));
    // A stopped conversion may leave neither a finished .mp4 nor a partial .part file in
    // index_img.
    EXPECT_EQ(made.entryList({QStringLiteral("*.mp4*"), QStringLiteral("*.part*")}, QDir::Files),
              QStringList());
}

TEST_F(GenerationButtonTest, WindowKeepsAnsweringDuringALongRun)
{
    addPictures(200);
    // Half-way through the run, an event posted to the window must be handled while the run
    // still goes on; the run waits for that (with a generous limit, so a frozen window fails).
    QSemaphore handled;
    std::atomic<bool> answered{false};
    QObject receiver;
    parts.generation->setPictureHook([&](int index) {
        if (index != 100)
            return;
        QMetaObject::invokeMethod(
            &receiver,
            [&] {
                // Evaluated in the window's thread. It proves the event was handled while both the
                // controller and the project still reported a running generation.
                answered = parts.generation->isRunning() && window.project().GenerationRunning;
                window.repaint();
                handled.release();
            },
            Qt::QueuedConnection);
        handled.tryAcquire(1, 30000);
    });
    EXPECT_EQ(runToTheEnd(), Outcome::Completed);
    EXPECT_TRUE(answered);
    // For 200 pictures the list must hold at least 400 entries, that is two per picture on
    // average.
    EXPECT_GE(parts.generation->uploadList().size(), 400);
}

TEST_F(GenerationButtonTest, CheckMessagesOfTheRunReachTheWindow)
{
    // No pictures were added, so the run's own check fails with a warning. The window must still
    // return to its idle caption and enabled tabs.
    EXPECT_EQ(runToTheEnd(), Outcome::CheckFailed);
    EXPECT_EQ(prompter.shown,
              QList{test::warningShown(QStringLiteral(
                  "Um eine Galerie zu erstellen, muss mindestens eine Grafik ausgewählt sein."))});
    EXPECT_EQ(button()->text(), QStringLiteral("Galerie erstellen"));
    EXPECT_TRUE(window.tabs()->tabBar()->isEnabled());
}

TEST_F(GenerationButtonTest, EmptyNameFieldGetsTheFocusAfterTheRun)
{
    addPictures(1);
    struct Case {
        QString baseName, prefix;
        const char *focused;
        QString message;
    };
    const Case cases[] = {
        {"", "tn_", "txtBaseName", "Sie müssen einen Basisnamen für Ihre Galerie festlegen."},
        {"index", "", "txtTNPrefix", "Sie müssen einen Präfix für die Vorschaubilder festlegen."},
    };
    for (const Case &c : cases) {
        auto *base = window.findChild<QLineEdit *>(QStringLiteral("txtBaseName"));
        auto *prefix = window.findChild<QLineEdit *>(QStringLiteral("txtTNPrefix"));
        ASSERT_NE(base, nullptr);
        ASSERT_NE(prefix, nullptr);
        base->setText(c.baseName);
        prefix->setText(c.prefix);
        // Both the line edits and Settings get the same values, so the check sees the empty field
        // whichever source it reads.
        window.project().Settings.txtBaseName = c.baseName;
        window.project().Settings.txtTNPrefix = c.prefix;
        // Focus is put on the button first, so the focus check proves the run moved focus to the
        // empty field.
        button()->setFocus();
        prompter.shown.clear();
        EXPECT_EQ(runToTheEnd(), Outcome::CheckFailed);
        EXPECT_EQ(prompter.shown, QList{test::warningShown(c.message)});
        EXPECT_EQ(window.focusWidget(), window.findChild<QLineEdit *>(QLatin1String(c.focused))) << c.focused;
    }
}

// Uses no fixture. The window is held in a unique_ptr so that it can be destroyed while a run is
// in progress.
TEST(GenerationButtonLifetime, ClosingTheWindowDuringARunStopsIt)
{
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    auto window = std::make_unique<MainWindow>();
    const DesktopParts parts = assembleMainWindow(*window);
    window->setPrompter(&prompter);
    ProjectSettings &s = window->project().Settings;
    s.SaveDir = folder.path();
    s.optPattern = 1;
    s.txtPattern = folder.file(QStringLiteral("eigen.html"));
    test::writeFile(s.txtPattern, "<VIGNETTARIUM_SOURCE>");
    QList<PictureEntry> pictures;
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("b%1.jpg").arg(i);
        ASSERT_TRUE(test::writePicture(folder.file(name), 8, 8));
        pictures << newPictureEntry(folder.path(), name);
    }
    parts.pictures->placeValues(s.chkGFX, pictures);
    QSemaphore inside;
    parts.generation->setPictureHook([&](int index) {
        if (index == 1)
            inside.release();
    });
    // The run is started directly on the controller; the window is never shown.
    parts.generation->onCreateClicked();
    // Waits until the worker reaches picture 1, so the run is surely active when the window is
    // destroyed.
    ASSERT_TRUE(inside.tryAcquire(1, 30000));
    window.reset(); // joins the worker; nothing may be left running or shown
    EXPECT_TRUE(prompter.silent());
}

} // namespace

namespace {

// Without failures the message is a single sentence naming the first index page. With 12 failures,
// the first ten are listed, each on its own line as "path: reason". The remaining two are summed
// up as "... und 2 weitere.".
TEST(GenerationMessage, NamesFilesThatCouldNotBeWritten)
{
    GenerationReport report;
    report.outcome = Outcome::Completed;
    report.firstIndexPage = QStringLiteral("/g/index.html");
    EXPECT_EQ(
        GenerationController::completedMessage(report),
        QStringLiteral("Die Galerie wurde erstellt. Ihre erste Übersichtsseite ist \"/g/index.html\"."));
    for (int i = 0; i < 12; ++i)
        report.failures << Failure{QStringLiteral("/g/b%1.jpg").arg(i), QStringLiteral("Kein Platz")};
    const QString text = GenerationController::completedMessage(report);
    EXPECT_TRUE(text.contains(QStringLiteral("\n/g/b0.jpg: Kein Platz")));
    EXPECT_TRUE(text.contains(QStringLiteral("/g/b9.jpg")));
    EXPECT_FALSE(text.contains(QStringLiteral("/g/b10.jpg"))) << "a long list is cut";
    EXPECT_TRUE(text.endsWith(QStringLiteral("... und 2 weitere.")));

    // A reason that names the file already is not preceded by it again.
    report.failures = {{QStringLiteral("/g/index_img/a.jpg"),
                        QStringLiteral("Die Datei \"/f/a.jpg\" kann nicht nach \"/g/index_img/a.jpg\" "
                                       "kopiert werden.")}};
    const QString once = GenerationController::completedMessage(report);
    EXPECT_TRUE(once.contains(QStringLiteral("\nDie Datei \"/f/a.jpg\" kann nicht nach")))
        << once.toStdString();
    EXPECT_EQ(once.count(QStringLiteral("/g/index_img/a.jpg")), 1) << once.toStdString();
}

} // namespace
