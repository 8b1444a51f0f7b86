// SPDX-License-Identifier: GPL-3.0-or-later
// A whole gallery run over a folder of photos: thumbnails 200 px high, converted originals
// 768 px high, picture pages and index pages, with the program's own engine. Prints the time.
//
//   vtm_generator_bench [--keep DIR] [--metadata] FILE...
//
// --metadata: read every picture's metadata to carry artist and copyright into the converted
// copies, and remove GPS data from copies, as a project with both keys on does.

#include "generator/generationrun.h"
#include "generator/planmaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace vtm;

namespace {

// Every prompt is answered without a user. Warnings and errors go to standard error and
// information is dropped. Each yes/no/cancel question is printed and answered No, so a run never
// stops to wait for input.
class SilentPrompter : public Prompter {
public:
    void warning(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void error(const QString &text) override { warning(text); }
    void information(const QString &) override {}
    Answer askYesNoCancel(const QString &text) override
    {
        warning(text);
        return Answer::No;
    }
};

// Every request to open a document is ignored, so a finished run opens nothing.
class NoOpener : public DocumentOpener {
public:
    void openDocument(const QString &) override {}
};

// This design is written to a temporary file and used as the run's page template. The generator
// fills in the tags in angle brackets. The lines end in CR LF.
const char *const kDesign =
    "<html><head><title><VIGNETTARIUM_TITLE></title></head>\r\n"
    "<body bgcolor=\"<VIGNETTARIUM_BGCOLOR>\" background=\"<VIGNETTARIUM_BGGFXPATH>\" "
    "text=\"<VIGNETTARIUM_TEXTCOLOR>\">\r\n<h1><VIGNETTARIUM_SITETITLE></h1>\r\n<VIGNETTARIUM_SOURCE>\r\n"
    "<VIGNETTARIUM_INDEX><p><VIGNETTARIUM_NAVPAGELINKS></p></VIGNETTARIUM_INDEX>\r\n"
    "<VIGNETTARIUM_SUB><VIGNETTARIUM_PICDESC><p><VIGNETTARIUM_NAVIGATION></p></VIGNETTARIUM_SUB>\r\n"
    "<p><VIGNETTARIUM_DATE></p></body></html>";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString keep;
    bool metadata = false;
    QList<PictureEntry> pictures;
    // Options may stand anywhere among the files. If "--keep" is the last argument, with no folder
    // after it, it falls through and is taken as a picture path.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
            keep = args[++i];
            continue;
        }
        if (args[i] == QLatin1String("--metadata")) {
            metadata = true;
            continue;
        }
        const QFileInfo info(args[i]);
        // Each entry holds the picture's folder, its file name and its base name. Every picture
        // gets the same description text, which carries a <SIZE> tag.
        pictures.append(
            {info.absolutePath(), info.fileName(), info.completeBaseName(), QStringLiteral("Größe: <SIZE>")});
    }
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "usage: vtm_generator_bench [--keep DIR] [--metadata] FILE...\n");
        return 2;
    }
    QTemporaryDir temp;
    // Without --keep, the output goes under the temporary folder. QTemporaryDir deletes that
    // folder when main returns.
    const QString out = keep.isEmpty() ? temp.path() + QStringLiteral("/out") : keep;
    QDir().mkpath(out);
    const QString design = temp.path() + QStringLiteral("/design.html");
    QFile file(design);
    // If the design cannot be written, the bench ends with code 2, the same code as a usage error.
    if (!file.open(QIODevice::WriteOnly) || file.write(kDesign) < 0)
        return 2;
    file.close();

    GenerationInput input;
    input.pictures = pictures;
    input.programFolder = temp.path();
    ProjectSettings &s = input.settings;
    s.SaveDir = out;
    s.optPattern = 1;
    s.txtPattern = design;
    s.chkGenThumbnails = 1;
    s.chkRelativity = 1;
    s.txtSize0 = QStringLiteral("200");
    s.TNQuality = -85;
    s.chkConvertOPics = 1;
    s.chkORelativity = 1;
    s.txtSize4 = QStringLiteral("768");
    s.OPicQuality = -85;
    s.chkMetaRef = 1;
    // Both metadata keys follow the one flag together, so a run without --metadata reads no
    // metadata for these two features.
    s.chkWriteAuthor = metadata ? 1 : 0;
    s.chkRemoveGPS = metadata ? 1 : 0;

    SilentPrompter prompter;
    NoOpener opener;
    QElapsedTimer timer;
    // The timer starts after all setup, so the time covers only building and running the
    // generation.
    timer.start();
    GenerationRun run(input, prompter, opener);
    const GenerationReport report = run.run();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // A run that does not complete exits with 1 and prints no timing. A completed run with
    // per-picture failures still prints the figures and exits with 3.
    if (report.outcome != GenerationReport::Outcome::Completed) {
        std::fprintf(stderr, "run did not complete\n");
        return 1;
    }
    for (const Failure &f : report.failures)
        std::fprintf(stderr, "%s\n", qPrintable(f.reason));
    // The file count is the size of the run's upload list. The rate is photos per wall-clock
    // second: 120 photos in 8.0 s print 15.0 photos/s.
    std::printf("%lld photos, %lld files, %d pages, %.2f s, %.1f photos/s\n",
                static_cast<long long>(pictures.size()), static_cast<long long>(report.uploadList.size()),
                report.pageCount, seconds, pictures.size() / seconds);
    return report.failures.isEmpty() ? 0 : 3;
}
