// SPDX-License-Identifier: GPL-3.0-or-later
// How close a gallery's thumbnails and converted copies come to an ideal resize of their
// originals: PSNR (RGB) and SSIM (luma) against a Lanczos-3 reference computed in floating
// point from the full-size decode, and the bytes written. Independent of the program's own
// imaging code, so that it judges old and new builds alike.
//
//   vtm_quality_bench [--prefix tn_] [--threads N] SOURCE_DIR PICTURE_DIR
//
// For each picture X.ext in SOURCE_DIR it looks for the thumbnail PREFIX + X + ".jpg" and the
// copy X.ext + ".jpg" in PICTURE_DIR (the gallery's picture folder).

#include "judge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace judge;

struct Sum {
    int count = 0;
    double psnr = 0, ssim = 0;
    qint64 bytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString prefix = QStringLiteral("tn_");
    int threads = std::max(1u, std::thread::hardware_concurrency());
    QStringList dirs;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--prefix") && i + 1 < args.size())
            prefix = args[++i];
        else if (args[i] == QLatin1String("--threads") && i + 1 < args.size())
            threads = std::max(1, args[++i].toInt());
        else
            dirs << args[i];
    }
    if (dirs.size() != 2) {
        std::fprintf(stderr,
                     "usage: vtm_quality_bench [--prefix tn_] [--threads N] SOURCE_DIR PICTURE_DIR\n");
        return 2;
    }
    QImageReader::setAllocationLimit(0);
    const QFileInfoList sources = QDir(dirs[0]).entryInfoList(QDir::Files, QDir::Name);
    const QDir out(dirs[1]);
    Sum thumbs, copies;
    std::mutex mutex;
    std::atomic<int> next{0}, missing{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < sources.size(); i = next++) {
                const QFileInfo &source = sources[i];
                const QString thumb =
                    out.filePath(prefix + source.completeBaseName() + QStringLiteral(".jpg"));
                const QString copy = out.filePath(source.fileName() + QStringLiteral(".jpg"));
                if (!QFileInfo::exists(thumb) && !QFileInfo::exists(copy))
                    continue;
                const Planes original = toPlanes(readUpright(source.filePath()));
                for (const auto &[path, sum] : {std::pair{thumb, &thumbs}, std::pair{copy, &copies}}) {
                    const QImage made = readUpright(path);
                    if (made.isNull()) {
                        ++missing;
                        continue;
                    }
                    const Planes ours = toPlanes(made);
                    const Planes ideal = reference(original, made.width(), made.height());
                    const double p = psnr(ours, ideal), s = ssim(ours, ideal);
                    std::lock_guard lock(mutex);
                    ++sum->count;
                    sum->psnr += p;
                    sum->ssim += s;
                    sum->bytes += QFileInfo(path).size();
                }
            }
        });
    for (std::thread &t : pool)
        t.join();
    for (const auto &[name, sum] : {std::pair{"thumbnails", thumbs}, std::pair{"copies", copies}})
        if (sum.count)
            std::printf("%-10s %3d files  PSNR %.2f dB  SSIM %.4f  %.1f KB total\n", name, sum.count,
                        sum.psnr / sum.count, sum.ssim / sum.count, sum.bytes / 1024.0);
    if (missing)
        std::printf("%d outputs missing or unreadable\n", missing.load());
    return missing ? 1 : 0;
}
