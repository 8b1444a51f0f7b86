// SPDX-License-Identifier: GPL-3.0-or-later
// A target folder that fills up or cannot be written: the run ends, names every file it could
// not write, and its upload list holds every file.
#include "generator/generatorfixture.h"
#include "imaging/converter.h"
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;

struct CliRun {
    bool mounted = false;
    int exitCode = -1;
    QStringList uploadList;
    QString err;
    QString kept; // a copy of what the run left in the target folder
};

// Runs `vignettarium-cli generate` with a fresh tmpfs (options `mountOptions`) mounted on the
// target folder, in a mount namespace of its own, and copies what it wrote out of it.
CliRun runOnTmpfs(GalleryFixture &f, const QString &mountOptions, const QString &kept)
{
    Project project;
    project.Settings = f.input.settings;
    project.Pictures = f.input.pictures;
    project.ProjectFile = f.path(QStringLiteral("galerie.vtmini"));
    QString error;
    EXPECT_TRUE(saveProject(project, f.input.programFolder, &error)) << qPrintable(error);

    const QString cli = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                        QStringLiteral("/vignettarium-cli");
    const QString script = QStringLiteral("mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 97\n"
                                          "\"$3\" generate \"$4\" >\"$5.out\" 2>\"$5.err\"; rc=$?\n"
                                          "mkdir -p \"$5\" && cp -a \"$2\"/. \"$5\"/ || exit 98\n"
                                          "exit $rc\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIGNETTARIUM_HOME"), f.input.programFolder);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                   QStringLiteral("sh"), mountOptions, f.out(), cli, project.ProjectFile, kept});
    CliRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.mounted = result.exitCode != 97 && process.error() != QProcess::FailedToStart;
    result.uploadList = QString::fromUtf8(test::readFile(kept + QStringLiteral(".out")))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(test::readFile(kept + QStringLiteral(".err")));
    result.kept = kept;
    return result;
}

void addPictures(GalleryFixture &f, int count)
{
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkConvertOPics = 1;
    f.setTemplate("<html><VIGNETTARIUM_SOURCE></html>");
    for (int i = 0; i < count; ++i)
        f.addPicture(QStringLiteral("bild%1.jpg").arg(i), 600, 450);
}

// Every listed file is either there, whole, or named on stderr as failed; nothing half-written
// lies under a final name and no work file is left.
void expectTruthfulReport(const CliRun &run, const GalleryFixture &f, int *written, int *failed)
{
    *written = *failed = 0;
    for (const QString &file : run.uploadList) {
        ASSERT_TRUE(file.startsWith(f.out() + QLatin1Char('/'))) << qPrintable(file);
        const QString copy = run.kept + file.mid(f.out().size());
        if (run.err.contains(file)) {
            ++*failed;
            continue;
        }
        ++*written;
        ASSERT_TRUE(QFileInfo(copy).isFile()) << "listed, not failed, but missing: " << qPrintable(file);
        if (file.endsWith(QLatin1String(".jpg"))) {
            const ConversionReport whole = convertPicture(copy, {});
            EXPECT_TRUE(whole.decoded) << qPrintable(file) << qPrintable(whole.error);
        } else {
            EXPECT_TRUE(test::readFile(copy).endsWith("</html>\r\n")) << qPrintable(file);
        }
    }
    for (const QFileInfo &info : QDir(run.kept).entryInfoList(QDir::Files | QDir::Hidden)) {
        EXPECT_TRUE(run.uploadList.contains(f.outFile(info.fileName()))) << qPrintable(info.fileName());
    }
    const QStringList subfolders = QDir(run.kept).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sub : subfolders) {
        for (const QString &name :
             QDir(run.kept + QLatin1Char('/') + sub).entryList(QDir::Files | QDir::Hidden)) {
            EXPECT_FALSE(name.endsWith(QLatin1String(".vtm-part"))) << qPrintable(name);
            EXPECT_TRUE(run.uploadList.contains(f.outFile(sub + QLatin1Char('/') + name)))
                << qPrintable(name);
        }
    }
}

// Each file of the gallery is either listed as written or named on stderr as failed; a failed one
// is never listed, since an old copy of it would be stale.
void expectEveryFileListedOrNamed(const CliRun &run, const GalleryFixture &f, int pictures)
{
    QStringList expected{f.outFile(QStringLiteral("index.html"))};
    for (int i = 0; i < pictures; ++i) {
        const QString name = QStringLiteral("index_img/bild%1.jpg").arg(i);
        expected << f.outFile(QStringLiteral("index_img/tn_bild%1.jpg").arg(i))
                 << f.outFile(name + QStringLiteral(".jpg")) << f.outFile(name + QStringLiteral(".html"));
    }
    for (const QString &file : expected)
        EXPECT_NE(run.uploadList.contains(file), run.err.contains(file)) << qPrintable(file);
    EXPECT_LE(run.uploadList.size(), expected.size());
}

TEST(FaultyTarget, FullDiskNamesEveryFileThatDidNotFit)
{
    GalleryFixture f;
    addPictures(f, 8);
    const CliRun run = runOnTmpfs(f, QStringLiteral("size=48k"), f.path(QStringLiteral("kept")));
    if (!run.mounted)
        GTEST_SKIP() << "this machine lets no test mount a small file system (unshare -rm, mount -t tmpfs)";
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.err);
    int written = 0;
    int failed = 0;
    expectTruthfulReport(run, f, &written, &failed);
    EXPECT_GT(written, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_LT(run.uploadList.size(), 25) << qPrintable(run.uploadList.join('\n'));
    // 8 thumbnails, 8 pictures, 8 pages and the index page.
    expectEveryFileListedOrNamed(run, f, 8);
}

TEST(FaultyTarget, ReadOnlyTargetFailsEveryFileByName)
{
    GalleryFixture f;
    addPictures(f, 3);
    const CliRun run = runOnTmpfs(f, QStringLiteral("ro,size=1m"), f.path(QStringLiteral("kept")));
    if (!run.mounted)
        GTEST_SKIP() << "this machine lets no test mount a small file system (unshare -rm, mount -t tmpfs)";
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.err);
    int written = 0;
    int failed = 0;
    expectTruthfulReport(run, f, &written, &failed);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(run.uploadList.isEmpty()) << qPrintable(run.uploadList.join('\n'));
    expectEveryFileListedOrNamed(run, f, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("index_img"))) << qPrintable(run.err); // the picture folder
}

} // namespace
} // namespace vtm
