// SPDX-License-Identifier: GPL-3.0-or-later
// Runs with an external converter: a small script stands in for the user's program and is
// started as a real process for each picture.
#include "generatorfixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;

// Writes a converter that logs its arguments and copies the source to the /convert= target,
// or (with `writes` false) writes nothing; `delay` lets it take its time first. The run may
// start it.
QString makeConverter(GalleryFixture &f, bool writes, const QByteArray &delay = "0")
{
    const QString path = f.path(QStringLiteral("konverter.sh"));
    QByteArray script = "#!/bin/sh\nsleep " + delay + "\nprintf '%s|%s\\n' \"$2\" \"$3\" >> \"" +
                        QFile::encodeName(f.path("log")) + "\"\n";
    if (writes)
        script += "cp \"$1\" \"${3#/convert=}\"\n";
    test::writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.input.allowedConverters << path;
    return path;
}

QStringList logLines(const GalleryFixture &f)
{
    QStringList lines =
        QString::fromUtf8(test::readFile(f.path(QStringLiteral("log")))).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    lines.sort();
    return lines;
}

TEST(ExternalConverterRun, ThumbnailsAndOriginalsAreWaitedFor)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    ProjectSettings &s = f.input.settings;
    s.optGFXConverter = 1;
    s.txtIrfanView = makeConverter(f, true);
    s.chkGenThumbnails = 1;
    s.optSize = 1;
    s.txtSize2 = QStringLiteral("25");
    s.chkConvertOPics = 1;
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.value(0).reason.toStdString();
    const QString pf = f.outFile(QStringLiteral("index_img/"));
    EXPECT_EQ(logLines(f), QStringList({"/resample=(0,300)|/convert=" + pf + "a.jpg.jpg",
                                        "/resample=(0,300)|/convert=" + pf + "b.jpg.jpg",
                                        "/resample=(4,3)|/convert=" + pf + "tn_a.jpg",
                                        "/resample=(4,3)|/convert=" + pf + "tn_b.jpg"}));
    for (const char *name : {"tn_a.jpg", "tn_b.jpg", "a.jpg.jpg", "b.jpg.jpg"})
        EXPECT_TRUE(QFileInfo::exists(pf + QLatin1String(name))) << name;
    EXPECT_EQ(report.uploadList,
              QStringList({pf + "tn_a.jpg", pf + "tn_b.jpg", pf + "a.jpg.jpg", pf + "a.jpg.html",
                           pf + "b.jpg.jpg", pf + "b.jpg.html", f.outFile("index.html")}));
}

TEST(ExternalConverterRun, MissingOutputsAndFailedStartsAreReported)
{
    for (const bool startable : {true, false}) {
        GalleryFixture f;
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        ProjectSettings &s = f.input.settings;
        s.optGFXConverter = 1;
        s.txtIrfanView = makeConverter(f, false);
        if (!startable)
            QFile::setPermissions(s.txtIrfanView, QFile::ReadOwner | QFile::WriteOwner);
        s.chkGenThumbnails = 1;
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << startable;
        QStringList failed;
        for (const Failure &file : report.failures)
            failed << QDir(f.out()).relativeFilePath(file.path);
        EXPECT_EQ(failed, QStringList({"index_img/tn_a.jpg", "index_img/tn_b.jpg"})) << startable;
        EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/b.jpg")))) << startable;
    }
}

// The size tag of a description needs the converted picture, which a slow converter writes only
// after the run has moved on.
TEST(ExternalConverterRun, SizeOfASlowlyConvertedPictureIsOnItsPage)
{
    for (const bool writes : {true, false}) {
        GalleryFixture f;
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        f.input.pictures[0].FileDesc = QStringLiteral("Größe: <SIZE>");
        ProjectSettings &s = f.input.settings;
        s.optGFXConverter = 1;
        s.txtIrfanView = makeConverter(f, writes, "0.5");
        s.chkConvertOPics = 1;
        s.TextFont.clear();
        f.setTemplate("<VIGNETTARIUM_PICDESC>|<VIGNETTARIUM_SOURCE>");
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << writes;
        const QString shown = f.outFile(QStringLiteral("index_img/a.jpg.jpg"));
        const QByteArray page = test::readFile(f.outFile(QStringLiteral("index_img/a.jpg.html")));
        if (writes) {
            EXPECT_TRUE(report.failures.isEmpty()) << report.failures.value(0).reason.toStdString();
            EXPECT_TRUE(page.startsWith("<p>Größe: 2 KB</p>|")) << page.constData();
        } else {
            // Never a silent empty size: the picture is reported as failed, and not offered.
            EXPECT_EQ(report.failures.value(0).path, shown);
            EXPECT_FALSE(report.uploadList.contains(shown));
            EXPECT_EQ(report.failures.size(), 2); // b.jpg.jpg, found missing at the end
        }
    }
}

} // namespace
} // namespace vtm
