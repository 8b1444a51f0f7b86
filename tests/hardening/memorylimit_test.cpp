// Reading a small project must not take memory in the size of the largest file it would accept.
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define VTM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VTM_SANITIZED 1
#endif
#endif

namespace vtm {
namespace {

TEST(MemoryLimit, SmallProjectLoadsWithLittleMemory)
{
#ifdef VTM_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve their own memory beyond any small limit";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit is missing";
    test::TempProgramFolder program;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("klein.vtmini"));
    ASSERT_TRUE(test::writeFile(file, "[Settings]\r\ntxtTitle=Klein\r\n[GfxFiles]\r\nCount=0\r\n"));

    // 96 MB of data and heap are plenty for the program, far below the size limit of a project file.
    const QString cli = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                        QStringLiteral("/vignettarium-cli");
    QProcess process;
    process.start(QStringLiteral("prlimit"),
                  {QStringLiteral("--data=100663296"), cli, QStringLiteral("show"), file});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_TRUE(process.readAllStandardOutput().contains("Klein"));
}

} // namespace
} // namespace vtm
