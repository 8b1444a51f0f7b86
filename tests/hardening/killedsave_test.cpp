// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the project file either as it was or as saved, never a mix.
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace vtm {
namespace {

Project bigProject(const QString &program, const QString &file, const QString &titlePrefix, int count)
{
    Project project;
    project.Settings = defaultSettings(program);
    project.Settings.txtTitle = titlePrefix;
    project.ProjectFile = file;
    project.Pictures.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("bild_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        project.Pictures.append({QStringLiteral("/fotos/urlaub/%1").arg(i / 100), name,
                                 titlePrefix + QStringLiteral(" Bild ") + QString::number(i),
                                 QStringLiteral("Zeile eins\r\nZeile zwei")});
    }
    return project;
}

QString firstDifference(const QByteArray &got, const QByteArray &a, const QByteArray &b)
{
    auto diff = [&](const QByteArray &want) {
        qsizetype i = 0;
        while (i < got.size() && i < want.size() && got[i] == want[i])
            ++i;
        return i;
    };
    return QStringLiteral("%1 Bytes, gleich mit alt bis %2, mit neu bis %3")
        .arg(got.size())
        .arg(diff(a))
        .arg(diff(b));
}

TEST(KilledSave, FileIsAlwaysTheOldOrTheNewOne)
{
    test::TempProgramFolder program;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("galerie.vtmini"));
    const QString original = dir.filePath(QStringLiteral("original.vtmini"));
    QString error;
    ASSERT_TRUE(saveProject(bigProject(program.path(), original, QStringLiteral("Galerie"), 10000),
                            program.path(), &error))
        << qPrintable(error);

    // The bytes each save leaves, as the helper writes them over each other, in turn: the project
    // and its copy with " neu" added to the title and the last picture gone.
    Project a = loadProjectFile(original, program.path(), QString(), &error);
    a.ProjectFile = target;
    Project b = a;
    b.Settings.txtTitle += QStringLiteral(" neu");
    b.Pictures.removeLast();
    ASSERT_TRUE(saveProject(a, program.path(), &error));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(saveProject(b, program.path(), &error));
    const qint64 saveMicros = qMax<qint64>(1000, clock.nsecsElapsed() / 1000);
    const QByteArray newBytes = test::readFile(target);
    ASSERT_TRUE(saveProject(a, program.path(), &error));
    const QByteArray oldBytes = test::readFile(target);
    ASSERT_TRUE(saveProject(b, program.path(), &error));
    ASSERT_EQ(test::readFile(target), newBytes) << "saving the same project twice must give the same file";
    ASSERT_NE(oldBytes, newBytes);

    const QString helper = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                           QStringLiteral("/vtm_save_loop");
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << qPrintable(helper);

    constexpr int kRounds = 200;
    int foundOld = 0;
    int foundNew = 0;
    QRandomGenerator random(20261213);
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(test::writeFile(target, oldBytes));
        QProcess process;
        process.start(helper, {program.path(), original, target});
        ASSERT_TRUE(process.waitForStarted());
        // Let a random number of whole saves pass (the first writes the new file), then kill the
        // helper at a random point within the next save.
        const int wholeSaves = random.bounded(2);
        int saved = 0;
        while (saved < wholeSaves) {
            ASSERT_TRUE(process.waitForReadyRead(60000)) << qPrintable(process.readAllStandardError());
            while (process.canReadLine())
                saved += process.readLine().startsWith("saved") ? 1 : 0;
        }
        QThread::usleep(random.bounded(quint32(saveMicros * 3 / 2)));
        process.kill(); // SIGKILL
        ASSERT_TRUE(process.waitForFinished(60000));

        const QByteArray now = test::readFile(target);
        if (now == oldBytes)
            ++foundOld;
        else if (now == newBytes)
            ++foundNew;
        else
            FAIL() << "Runde " << round << ": " << qPrintable(firstDifference(now, oldBytes, newBytes));
    }
    // Temporary files of killed saves would pile up beside the project; shown, not judged, since a
    // kill between linking and renaming may leave one on some file systems.
    const int strays = int(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size()) - 2;
    std::printf("%d Runden: %d alt, %d neu, %d liegengebliebene Dateien; ein Speichern dauert etwa %lld us\n",
                kRounds, foundOld, foundNew, strays, static_cast<long long>(saveMicros));
}

} // namespace
} // namespace vtm
