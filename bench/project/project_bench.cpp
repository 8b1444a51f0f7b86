// SPDX-License-Identifier: GPL-3.0-or-later
// Load and save of a project with 10,000 pictures, the way the window and the command line do it.
#include "project/inifile.h"
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vtm;

// One set of 10,000 pictures shared by all three benchmarks; the project file lives in the
// temporary folder, which goes away with the fixture.
struct Fixture {
    QTemporaryDir dir;
    Project project;

    Fixture()
    {
        project.ProjectFile = dir.filePath(QStringLiteral("gross.vtmini"));
        project.Settings = defaultSettings(dir.path());
        project.Settings.txtTitle = QStringLiteral("Urlaub in Süddeutschland");
        // Every 250 pictures share a folder (pictures 0 to 249 in "Reise 0", 250 to 499 in "Reise
        // 1"), and every fourth picture (i % 4 == 0) gets a two-line text with CRLF, so the file
        // holds empty and multi-line values alike.
        for (int i = 0; i < 10000; ++i) {
            project.Pictures.append(PictureEntry{
                QStringLiteral("/home/anna/Bilder/2024/Reise %1").arg(i / 250),
                QStringLiteral("IMG_%1.JPG").arg(20000 + i),
                QStringLiteral("Blick über den See, Nr. %1").arg(i),
                i % 4 ? QString()
                      : QStringLiteral("Am Morgen\r\nKurz nach Sonnenaufgang, Nebel über dem Wasser.")});
        }
        QString error;
        // This save writes the file that the load benchmark reads and that the in-memory save
        // loads its keys from; a failed save stops the program instead of timing a missing file.
        if (!saveProject(project, dir.path(), &error))
            qFatal("%s", qPrintable(error));
    }
};

Fixture &fixture()
{
    // Function-local static: built once, on first use, before the timed loop of whichever
    // benchmark runs first.
    static Fixture f;
    return f;
}

void BM_LoadProject10k(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        Project p = loadProjectFile(f.project.ProjectFile, f.dir.path());
        // Using the picture count keeps the compiler from dropping a load whose result is
        // otherwise unused.
        benchmark::DoNotOptimize(p.Pictures.size());
    }
}
BENCHMARK(BM_LoadProject10k)->Unit(benchmark::kMillisecond);

// The whole save: read the old file (its unknown keys stay), rewrite, write once.
void BM_SaveProject10k(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QString error;
        // Each iteration rewrites the same file with the same project, so every pass after the
        // first saves over identical contents.
        benchmark::DoNotOptimize(saveProject(f.project, f.dir.path(), &error));
    }
}
BENCHMARK(BM_SaveProject10k)->Unit(benchmark::kMillisecond);

// The save without the disk: what the program itself spends.
void BM_SaveProject10kInMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // A fresh IniFile on each pass, so every write starts from the file on disk and not from
        // the previous pass's result.
        IniFile ini;
        ini.load(f.project.ProjectFile);
        writePictureList(ini, f.project.Pictures);
        writeProjectSettings(ini, f.project.Settings);
        benchmark::DoNotOptimize(ini.toBytes().size());
    }
}
BENCHMARK(BM_SaveProject10kInMemory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Created before any benchmark runs and kept until all have finished.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
