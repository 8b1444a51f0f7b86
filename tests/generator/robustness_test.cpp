// SPDX-License-Identifier: GPL-3.0-or-later
// Galleries from lists and projects that an unlucky or hostile user could hand over: each
// fixture is named after the fault it once showed.
#include "generator/designtemplate.h"
#include "generator/fileops.h"
#include "generatorfixture.h"
#include "imaging/convertertrust.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace vtm {
namespace {

using Outcome = GenerationReport::Outcome;
using test::GalleryFixture;
using Kind = test::ScriptedPrompter::Kind;

// Entries that reach one file: the same path twice, a symbolic link and a hard link to it.
// Each keeps its own page, title and place in the navigation.
TEST(Robustness, EntriesThatReachOneFileEachKeepTheirPage)
{
    GalleryFixture f;
    f.input.settings.chkToolTips = 1;
    f.input.settings.chkShowFileName0 = 0;
    f.input.settings.TextFont.clear();
    f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVPREVPIC>|<VIGNETTARIUM_PICDESC>");
    f.addPicture(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QFile::link(f.src() + QStringLiteral("/a.jpg"), f.src() + QStringLiteral("/b.jpg")));
    ASSERT_EQ(link(QFile::encodeName(f.src() + QStringLiteral("/a.jpg")).constData(),
                   QFile::encodeName(f.src() + QStringLiteral("/c.jpg")).constData()),
              0);
    f.input.pictures.append(
        {f.src(), QStringLiteral("b.jpg"), QStringLiteral("Titel B"), QStringLiteral("B")});
    f.input.pictures.append(
        {f.src(), QStringLiteral("a.jpg"), QStringLiteral("Titel A2"), QStringLiteral("A2")});
    f.input.pictures.append(
        {f.src(), QStringLiteral("c.jpg"), QStringLiteral("Titel C"), QStringLiteral("C")});
    f.input.pictures[0].FileDesc = QStringLiteral("A");

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty());
    const QString pf = f.outFile(QStringLiteral("index_img/"));
    const struct {
        const char *page;
        const char *title;
        const char *previous;
        const char *description;
    } pages[] = {{"a.jpg.html", "Titel a.jpg", "", "A"},
                 {"b.jpg.html", "Titel B", "a.jpg.html", "B"},
                 {"a-2.jpg.html", "Titel A2", "b.jpg.html", "A2"},
                 {"c.jpg.html", "Titel C", "a-2.jpg.html", "C"}};
    for (const auto &p : pages) {
        const QByteArray page = test::readFile(pf + QLatin1String(p.page));
        EXPECT_TRUE(page.contains(QByteArray("title=\"") + p.title + '"')) << p.page << page.constData();
        EXPECT_TRUE(page.contains(QByteArray("<p>") + p.description + "</p>")) << p.page;
        if (*p.previous) {
            EXPECT_TRUE(page.contains(QByteArray("<a href=\"") + p.previous + '"')) << p.page;
        }
    }
    const QStringList pageFiles = QDir(pf).entryList({QStringLiteral("*.html")});
    EXPECT_EQ(pageFiles.size(), 4) << pageFiles.join(QLatin1Char(' ')).toStdString();
}

// One stray Windows-1252 byte in a value must not spoil the rest of the pages: the design is
// read line by line as well.
TEST(Robustness, StrayByteInTheDesignSpoilsOnlyItsLine)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    f.setTemplate("<!-- Entw\xFCrfe -->\r\n<p>Grüße</p><VIGNETTARIUM_SOURCE>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QByteArray index = test::readFile(f.outFile(QStringLiteral("index.html")));
    // The pages keep the one code page that can hold every line; Grüße stays Grüße.
    EXPECT_TRUE(index.contains("<p>Gr\xFC\xDF\x65</p>") || index.contains("<p>Grüße</p>"))
        << index.constData();
    EXPECT_FALSE(index.contains("Ã")) << index.constData();
}

// Tag values that hold tags are filled again by later steps: a few hundred nested tags once made
// pages of hundreds of MB until the memory ran out.
TEST(Robustness, NestedTagsInTextsFailThePageByNameAndTheRunGoesOn)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    f.setTemplate("<VIGNETTARIUM_TITLE><VIGNETTARIUM_SOURCE>");
    f.input.settings.txtTitle = QStringLiteral("<VIGNETTARIUM_OPICLINK>").repeated(300);
    f.input.settings.txtLinkWeb = QStringLiteral("<VIGNETTARIUM_SITETITLE>").repeated(300);
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    QStringList failed;
    for (const Failure &file : report.failures) {
        failed << QDir(f.out()).relativeFilePath(file.path);
        EXPECT_TRUE(file.reason.contains(file.path)) << file.reason.toStdString();
    }
    EXPECT_EQ(failed, QStringList({"index_img/a.jpg.html", "index_img/b.jpg.html", "index.html"}));
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/b.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(f.outFile(QStringLiteral("index.html"))));
}

TEST(Robustness, TooLargeDesignFileIsRefusedByName)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    f.setTemplate(QByteArray(kMaxDesignFileBytes, ' ') + "<VIGNETTARIUM_SOURCE>");
    EXPECT_EQ(f.run().outcome, Outcome::CheckFailed);
    ASSERT_EQ(f.prompter.shown.size(), 1);
    EXPECT_EQ(f.prompter.shown[0].kind, Kind::Warning);
    EXPECT_TRUE(f.prompter.shown[0].text.contains(f.input.settings.txtPattern));
    EXPECT_TRUE(f.outputFiles().isEmpty());
}

// 100000 stray closing block tags once took minutes per page; the result is the text without them.
TEST(Robustness, ThousandsOfStrayBlockTagsAreDroppedInOnePass)
{
    const QString close = tags::indexClose;
    const QString text = (QStringLiteral("x") + close).repeated(100000) + tags::indexOpen +
                         QStringLiteral("weg") + close + QStringLiteral("y");
    EXPECT_EQ(removeBlocks(text, tags::indexOpen, close), QStringLiteral("x").repeated(100000) + "y");
    EXPECT_EQ(
        removeBlocks(QStringLiteral("a") + tags::indexOpen + QStringLiteral("b"), tags::indexOpen, close),
        QStringLiteral("a"));
}

// A killed run leaves its part files; the next run removes them, and nothing else.
TEST(Robustness, PartFilesOfAKilledRunAreRemovedByTheNextRun)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    const QStringList stale = {".a.jpg.3.vtm-part", "index_img/.tn_a.jpg.0.vtm-part",
                               "index_img/.a.jpg.12.vtm-part.Ab12Cd"};
    const QStringList kept = {".hidden", "index_img/a.vtm-part", "index_img/.notes.vtm-part.txt"};
    QDir().mkpath(f.outFile(QStringLiteral("index_img")));
    for (const QString &name : stale + kept)
        ASSERT_TRUE(test::writeFile(f.outFile(name), "x"));
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    for (const QString &name : stale)
        EXPECT_FALSE(QFileInfo::exists(f.outFile(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(f.outFile(name))) << name.toStdString();
}

// A picture that fails keeps its thumbnail and copy of an earlier run; they must not be uploaded.
TEST(Robustness, FailedPictureStaleFilesStayOutOfTheUploadList)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkConvertOPics = 1;
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    test::writeFile(f.input.pictures[1].fullPath(), "jetzt kaputt");
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    const QString pf = f.outFile(QStringLiteral("index_img/"));
    for (const char *stale : {"tn_b.jpg", "b.jpg.jpg"}) {
        EXPECT_TRUE(QFileInfo::exists(pf + QLatin1String(stale))) << stale;
        EXPECT_FALSE(report.uploadList.contains(pf + QLatin1String(stale))) << stale;
    }
    EXPECT_TRUE(report.uploadList.contains(pf + QStringLiteral("tn_a.jpg")));
    EXPECT_TRUE(report.uploadList.contains(pf + QStringLiteral("b.jpg.html")));
}

// A backslash in a file name is read as '/' by browsers: the pages percent-encode it.
TEST(Robustness, BackslashInAFileNameIsEncodedInEveryLink)
{
    GalleryFixture f;
    f.input.settings.chkGenThumbnails = 1;
    f.addPictures({QStringLiteral("a\\b.jpg"), QStringLiteral("c.jpg")});
    f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVPREVPIC>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QByteArray index = test::readFile(f.outFile(QStringLiteral("index.html")));
    EXPECT_TRUE(index.contains("href=\"index_img/a%5Cb.jpg.html\"")) << index.constData();
    EXPECT_FALSE(index.contains("href=\"index_img/a\\b")) << index.constData();
    const QByteArray next = test::readFile(f.outFile(QStringLiteral("index_img/c.jpg.html")));
    EXPECT_TRUE(next.contains("<a href=\"a%5Cb.jpg.html\"")) << next.constData();
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/a\\b.jpg.html"))));
}

// NUL bytes in a design never reach a page.
TEST(Robustness, NulBytesOfTheDesignAreDropped)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    static const char design[] = "<p>a\0b</p><VIGNETTARIUM_SOURCE>";
    f.setTemplate(QByteArray(design, sizeof design - 1));
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QByteArray index = test::readFile(f.outFile(QStringLiteral("index.html")));
    EXPECT_TRUE(index.startsWith("<p>ab</p>")) << index.constData();
    EXPECT_FALSE(index.contains('\0'));
}

// The confirmations are the user's; each test leaves the settings as it found them.
class ConverterSettings {
public:
    ~ConverterSettings()
    {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                  QStringLiteral("Vignettarium"))
            .remove(QStringLiteral("ExternalConverter"));
    }
};

// A project names its converter; a project from someone else once ran /bin/sh on a "picture".
TEST(Robustness, ConverterFromAProjectRunsOnlyOnceTheUserConfirmedIt)
{
    const ConverterSettings restore;
    struct Case {
        const char *name;
        bool ask;
        Prompter::Answer answer;
        bool listed;
        Outcome outcome;
        std::optional<Kind> shown; // kind of the one message
    };
    const Case cases[] = {
        {"no one to ask", false, Prompter::Answer::Yes, false, Outcome::CheckFailed, Kind::Error},
        {"user says no", true, Prompter::Answer::No, false, Outcome::CheckFailed, Kind::Question},
        {"allowed for this run", false, Prompter::Answer::No, true, Outcome::Completed, std::nullopt},
        {"user says yes", true, Prompter::Answer::Yes, false, Outcome::Completed, Kind::Question},
    };
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("gestartet"));
    const QString program = dir.filePath(QStringLiteral("umwandler.sh"));
    test::writeFile(program, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const Case &c : cases) {
        ASSERT_FALSE(converterConfirmed(program)) << c.name;
        GalleryFixture f;
        f.addPicture(QStringLiteral("a.jpg"));
        f.input.settings.optGFXConverter = 1;
        f.input.settings.txtIrfanView = program;
        f.input.askToConfirmConverter = c.ask;
        f.prompter.defaultAnswer = c.answer;
        if (c.listed)
            f.input.allowedConverters << dir.filePath(QStringLiteral("./umwandler.sh"));
        EXPECT_EQ(f.run().outcome, c.outcome) << c.name;
        if (c.shown) {
            ASSERT_EQ(f.prompter.shown.size(), 1) << c.name;
            EXPECT_EQ(f.prompter.shown[0].kind, *c.shown) << c.name;
            EXPECT_TRUE(f.prompter.shown[0].text.contains(program)) << c.name;
        } else {
            EXPECT_TRUE(f.prompter.silent()) << c.name;
        }
        if (c.outcome == Outcome::CheckFailed) {
            EXPECT_TRUE(f.outputFiles().isEmpty()) << c.name;
            EXPECT_FALSE(QFileInfo::exists(marker)) << c.name;
        }
    }
    // The answer is remembered in the user's settings, so the next run asks no more.
    EXPECT_TRUE(converterConfirmed(program));
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    f.input.settings.optGFXConverter = 1;
    f.input.settings.txtIrfanView = program;
    EXPECT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_TRUE(f.prompter.silent());
}

} // namespace
} // namespace vtm
