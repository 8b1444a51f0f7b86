// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a set of photos the way a gallery run does, on several threads, and prints the
// throughput: thumbnails 200 px high, optionally with copies that fit into 1024 x 1024, then the
// megapixels decoded and the thread CPU time of each stage (decode, resize, encode).
//
//   vtm_imaging_bench [--copies] [--threads N] [--decoder turbo|qt] [--quality Q] [--keep DIR] FILE...

#include "imaging/converter.h"
#include "imaging/sizes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace vtm;

namespace {

// The height is fixed at 200 and the width keeps the aspect ratio, rounded half to even and never
// below 1. For example, 4000 x 3000 gives 4000 * 200 / 3000 = 266.67, so the thumbnail is 267 x
// 200.
QSize thumbnailFor(QSize source)
{
    return {std::max(1, roundHalfEven(source.width() * 200.0 / source.height())), 200};
}

// The scale is the smaller of the two ratios, so the copy fits inside 1024 x 1024. For example,
// 4000 x 3000 gives a scale of 0.256 and a copy of 1024 x 768. The scale has no cap at 1, so a 500
// x 500 source becomes 1024 x 1024.
QSize copyFor(QSize source)
{
    const double scale = std::min(1024.0 / source.width(), 1024.0 / source.height());
    return {std::max(1, roundHalfEven(source.width() * scale)),
            std::max(1, roundHalfEven(source.height() * scale))};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool copies = false;
    // There is always at least one worker, even if the reported or requested count is zero or
    // negative.
    int threads = std::max(1, QThread::idealThreadCount());
    int quality = 85;
    JpegDecoder decoder = JpegDecoder::TurboJpeg;
    QString keep;
    QStringList files;
    // Anything that is not a known option is taken as a file. That includes an option that comes
    // last with its value missing.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--copies"))
            copies = true;
        else if (a == QLatin1String("--threads") && i + 1 < args.size())
            threads = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--quality") && i + 1 < args.size())
            quality = args[++i].toInt();
        else if (a == QLatin1String("--decoder") && i + 1 < args.size())
            decoder = args[++i] == QLatin1String("qt") ? JpegDecoder::QtReader : JpegDecoder::TurboJpeg;
        else if (a == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else
            files << a;
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: vtm_imaging_bench [--copies] [--threads N] [--decoder turbo|qt] "
                             "[--quality Q] [--keep DIR] FILE...\n");
        return 2;
    }
    QTemporaryDir temp;
    const QString outDir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(outDir);

    // next is the shared work index. Each worker claims the next unclaimed file with next++, so
    // every file is converted once whatever the thread count. The other atomics let all workers
    // add up their results without a lock.
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::atomic<qint64> pixels{0}, decodedPixels{0}, decodeNs{0}, resizeNs{0}, encodeNs{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            ConversionMemory memory; // kept across pictures, as the gallery's workers do
            // The decode, resize and encode times are asked for separately, so the per-stage
            // totals printed at the end can be filled.
            memory.splitStageTimes = true;
            for (int i = next++; i < files.size(); i = next++) {
                const QString name = QFileInfo(files[i]).fileName();
                // The output names keep the full source name and append .jpg. For example,
                // photo.jpg gives tn_photo.jpg.jpg as the thumbnail and photo.jpg.jpg as the copy.
                std::vector<ConversionTarget> targets{
                    {outDir + QStringLiteral("/tn_") + name + QStringLiteral(".jpg"), thumbnailFor, quality}};
                if (copies)
                    targets.push_back(
                        {outDir + QStringLiteral("/") + name + QStringLiteral(".jpg"), copyFor, quality});
                const ConversionReport report = convertPicture(files[i], targets, memory, decoder);
                // A failed picture is counted and reported, and its sizes and costs are still
                // added below.
                if (!report.ok()) {
                    ++failures;
                    std::fprintf(stderr, "%s: %s %s\n", qPrintable(files[i]), qPrintable(report.error),
                                 qPrintable(failureList(report.failedTargets)));
                }
                // pixels sums the source sizes, while decodedPixels sums what the converter
                // reports as decoded. Both figures are printed so they can be compared.
                pixels += qint64(report.sourceSize.width()) * report.sourceSize.height();
                decodedPixels += report.cost.decodedPixels;
                decodeNs += report.cost.decodeNs;
                resizeNs += report.cost.resizeNs;
                encodeNs += report.cost.encodeNs;
            }
        });
    // Every worker is joined before the timer is read, so the wall time includes the slowest
    // thread.
    for (std::thread &t : pool)
        t.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d photos, %.1f MP, %s, %d threads, %s decoder: %.3f s, %.2f photos/s, %d failed\n",
                int(files.size()), pixels / 1e6, copies ? "thumbnails + copies" : "thumbnails", threads,
                decoder == JpegDecoder::QtReader ? "Qt" : "TurboJPEG", seconds, files.size() / seconds,
                failures.load());
    // cpu sums the thread time of all workers, so with several threads it can exceed the wall
    // time. Each stage's percentage is its share of this sum.
    const double cpu = (decodeNs + resizeNs + encodeNs) / 1e9;
    std::printf("decoded %.1f MP; thread CPU %.2f s: decode %.2f s (%.0f %%), resize %.2f s (%.0f %%), "
                "encode %.2f s (%.0f %%)\n",
                decodedPixels / 1e6, cpu, decodeNs / 1e9, 100 * decodeNs / 1e9 / cpu, resizeNs / 1e9,
                100 * resizeNs / 1e9 / cpu, encodeNs / 1e9, 100 * encodeNs / 1e9 / cpu);
    // The exit code is 1 if any picture failed and 0 otherwise.
    return failures ? 1 : 0;
}
