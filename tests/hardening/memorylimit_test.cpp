// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a small project must not take memory in the size of the largest file it would accept.
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when AddressSanitizer is on, whether the compiler reports it through __SANITIZE_ADDRESS__ or
// through __has_feature; both tests are skipped then.
#define VTM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTM_SANITIZED 1
#endif
#endif

namespace vtm {
namespace {

// prlimit starts the CLI with a data limit of 100663296 bytes, which is 96 × 1024 × 1024. Under
// that limit the "show" command must still exit normally with code 0 and print the project's
// title.
TEST(MemoryLimit, SmallProjectLoadsWithLittleMemory)
{
#ifdef VTM_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve their own memory beyond any small limit";
#endif
    // The limit can only be set through the prlimit tool, so without it the test is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit is missing";
    test::TempProgramFolder program;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("klein.vtmini"));
    // A project with only a title and an empty picture list; that title is what the output check
    // looks for.
    ASSERT_TRUE(test::writeFile(file, "[Settings]\r\ntxtTitle=Klein\r\n[GfxFiles]\r\nCount=0\r\n"));

    // 96 MB of data and heap are plenty for the program, far below the size limit of a project file.
    const QString cli = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                        QStringLiteral("/vignettarium-cli");
    QProcess process;
    process.start(QStringLiteral("prlimit"),
                  {QStringLiteral("--data=100663296"), cli, QStringLiteral("show"), file});
    ASSERT_TRUE(process.waitForFinished(60000));
    // NormalExit rules out a crash or a kill by signal. If the exit code is not 0, stderr is
    // printed with the failure.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_TRUE(process.readAllStandardOutput().contains("Klein"));
}

// A progressive picture holds all its coefficients while it is decoded: one far beyond the memory
// there is gets the message of missing memory (not of a damaged file), and the others are made.
TEST(MemoryLimit, PictureBeyondTheMemoryIsNamedAndTheOthersAreMade)
{
#ifdef VTM_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve their own memory beyond any small limit";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit is missing";
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("gross.jpg"));
    const QString small = dir.filePath(QStringLiteral("klein.jpg"));
    {
        // 8000 x 6000 at 4:2:0: 144 MB of coefficients.
        QImage picture(8000, 6000, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QPainter(&picture).fillRect(0, 0, 4000, 3000, Qt::yellow);
        QImageWriter writer(large, "jpeg");
        // With progressive scans the decoder keeps every coefficient. 8000 × 6000 luma plus two
        // 4000 × 3000 chroma planes is 72 million coefficients, and at two bytes each that is 144
        // MB.
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(picture));
        ASSERT_TRUE(test::gradientImage(64, 48).save(small, "JPG"));
    }
    const QString project = dir.filePath(QStringLiteral("galerie.vtmini"));
    // The project is made with no limit, and it lists the large picture first and the small one
    // second.
    const test::ProgramResult made = test::runCli({QStringLiteral("new"), project, large, small});
    ASSERT_EQ(made.exitCode, 0) << qPrintable(made.err);

    QTemporaryDir settings;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString cli = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                        QStringLiteral("/vignettarium-cli");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME points at an empty temporary folder, so the CLI reads no settings of the
    // user who runs the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    process.setProcessEnvironment(env);
    // 125829120 bytes are 120 × 1024 × 1024. That is below the 144 MB the large picture needs, but
    // it is enough for the small picture and the program.
    process.start(QStringLiteral("prlimit"),
                  {QStringLiteral("--data=125829120"), cli, QStringLiteral("generate"), project,
                   QStringLiteral("--save-dir"), out});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Exit code 3 rather than 0 is expected, because one picture could not be made although the
    // run ended normally.
    EXPECT_EQ(process.exitCode(), 3) << qPrintable(err);
    EXPECT_TRUE(
        err.contains(QStringLiteral("Für die Grafik \"%1\" reicht der Arbeitsspeicher nicht.").arg(large)))
        << qPrintable(err);
    // The failure must be named as missing memory, so the word for a damaged file must not appear.
    EXPECT_FALSE(err.contains(QStringLiteral("beschädigt"))) << qPrintable(err);
    // The small picture's path must not appear in stderr at all, so it raised no message of its
    // own.
    EXPECT_FALSE(err.contains(small)) << qPrintable(err);
    const QDir pictures(out + QStringLiteral("/index_img"));
    // Both outputs of the small picture must exist, the thumbnail and klein.jpg.jpg, while the
    // large picture has no thumbnail.
    EXPECT_TRUE(pictures.exists(QStringLiteral("tn_klein.jpg")));
    EXPECT_TRUE(pictures.exists(QStringLiteral("klein.jpg.jpg")));
    EXPECT_FALSE(pictures.exists(QStringLiteral("tn_gross.jpg")));
}

} // namespace
} // namespace vtm
