// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes, SSIM and PSNR of JPEG, AVIF and WebP made by the program's own converter from the same
// pixels, judged against the reference of the quality bench (judge.h).
//
//   vtm_formats_bench [--quality Q] [--threads N] [--avif-speed S] [--avif-encoder aom|svt]
//                     [--avif-option KEY=VALUE]... [--avif-shift DQ] [--webp-method M] SOURCE_DIR
//       thumbnails 200 px high and copies 1024 px high at JPEG quality Q (85) with the AVIF and
//       WebP settings that quality maps to: bytes, SSIM, PSNR and encoding time per format.
//   vtm_formats_bench --sweep [--threads N] ... SOURCE_DIR
//       the mean SSIM of every JPEG quality, AVIF quantizer and WebP quality of the sweep lists,
//       and the AVIF and WebP value that matches each JPEG quality: the figures behind the
//       quality table in src/imaging/extraformats.cpp.

#include "judge.h"

#include "imaging/avifcodec.h"
#include "imaging/converter.h"
#include "imaging/extraformats.h"
#include "imaging/picture.h"
#include "imaging/sizes.h"
#include "imaging/webpcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace vtm;

struct Options {
    bool sweep = false;
    int quality = 85;
    int threads = 2;
    int avifSpeed = -1; // -1: the program's
    AvifEncoder avifEncoder = AvifEncoder::Aom;
    // -1 keeps the program's method, in the same way as avifSpeed.
    int webpMethod = -1;
    std::vector<std::pair<QByteArray, QByteArray>> avifOptions; // added to the program's
    std::optional<double> avifQuantizerShift;                   // added to the table's quantizer
    // This is the folder of source pictures. If several non-option arguments are given, the last
    // one wins.
    QString sources;
};

// One kind of output (format and setting) summed over the corpus, per size.
struct Sum {
    // The means divide by count and return 0 while it is 0.
    int count = 0;
    double ssim = 0, psnr = 0;
    qint64 bytes = 0;
    qint64 encodeNs = 0;
    void add(double s, double p, qint64 b)
    {
        ++count;
        ssim += s;
        psnr += p;
        bytes += b;
    }
    double meanSsim() const { return count ? ssim / count : 0; }
    double meanPsnr() const { return count ? psnr / count : 0; }
};

// Index k of kSizes matches kSizeNames[k] and the two-element arrays files, scores, bytes and
// m_sums.
constexpr int kSizes[] = {200, 1024};
const char *const kSizeNames[] = {"thumbnails", "copies"};

// The decoder is chosen by file extension. AVIF and WebP go through the program's own decoders.
// Anything else goes through judge::readUpright, so a JPEG output is read with the same
// orientation and colour handling as the original. A file that cannot be opened or decoded gives
// nullopt.
std::optional<QImage> readBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::optional<ReadBackPicture> picture;
    if (path.endsWith(QLatin1String(".avif")))
        picture = decodeAvif(bytes);
    else if (path.endsWith(QLatin1String(".webp")))
        picture = decodeWebp(bytes);
    else
        return judge::readUpright(path);
    if (!picture)
        return std::nullopt;
    return picture->image;
}

// The program's settings with the options' speed and encoder, at `quantizer` when given.
AvifSettings avifFor(const Options &o, QSize size, std::optional<int> quantizer = {})
{
    // The program's own settings for this JPEG quality and size come first, and the options then
    // override them one by one.
    AvifSettings s = avifSettingsFor(o.quality, size);
    if (quantizer)
        s.quantizer = *quantizer;
    s.encoder = o.avifEncoder;
    if (o.avifSpeed >= 0)
        s.speed = o.avifSpeed;
    // The shift applies only when no explicit quantizer is given, so sweep quantizers stay as
    // listed. For example, a table quantizer of 24 with --avif-shift 1.6 gives lround(25.6) = 26,
    // clamped to 0..63.
    if (o.avifQuantizerShift && !quantizer)
        s.quantizer = std::clamp(int(std::lround(s.quantizer + *o.avifQuantizerShift)), 0, 63);
    // Command-line codec options are appended after the program's own options.
    for (const auto &option : o.avifOptions)
        s.codecOptions.push_back(option);
    return s;
}

// An explicit quality replaces the table's value. A webpMethod of -1 keeps the program's method.
WebpSettings webpFor(const Options &o, QSize size, std::optional<float> quality = {})
{
    WebpSettings s = webpSettingsFor(o.quality, size);
    if (quality)
        s.quality = *quality;
    if (o.webpMethod >= 0)
        s.method = o.webpMethod;
    return s;
}

// The outputs of one size: a label ("jpeg 85", "avif 24", ...) for each file.
struct Made {
    // The labels serve as keys in the score and sum maps, so two files with the same label would
    // share one entry.
    std::vector<std::pair<QString, QString>> files; // label, path
};

// The height is kept and the width scaled. For example, 6000 x 4000 at height 1024 gives 1536 x
// 1024.
QSize sizeFor(QSize source, int height)
{
    return {roundHalfEven(double(source.width()) * height / source.height()), height};
}

class Bench {
public:
    // Options are taken by value and moved in, so the Bench owns its copy.
    explicit Bench(Options options) : m_o(std::move(options)) {}

    // Sources are listed by name, but workers claim them through the shared index, so the order in
    // which they finish depends on the threads. Each worker keeps one ConversionMemory for all its
    // pictures. The tables are printed only after every worker has joined.
    int run()
    {
        const QFileInfoList sources = QDir(m_o.sources).entryInfoList(QDir::Files, QDir::Name);
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < m_o.threads; ++t)
            pool.emplace_back([&] {
                ConversionMemory memory;
                for (int i = next++; i < sources.size(); i = next++)
                    picture(sources[i], memory);
            });
        for (std::thread &t : pool)
            t.join();
        m_o.sweep ? printSweep() : printFormats();
        // The exit code is 1 if any picture failed to read, convert or decode back.
        return m_failures ? 1 : 0;
    }

private:
    // The targets of one picture at one size in `dir`; `labels` gets each file's label.
    std::vector<ConversionTarget> targetsFor(QSize source, int height, const QString &dir,
                                             const QString &stem,
                                             std::vector<std::pair<QString, QString>> &files, int extras)
    {
        std::vector<ConversionTarget> targets;
        const QSize size = sizeFor(source, height);
        // Each call builds one JPEG target at quality q and records its label. The quality is
        // padded to width 3, e.g. "jpeg  85", so labels of up to three digits sort in numeric
        // order.
        const auto target = [&](int quality) {
            ConversionTarget t;
            t.path = QStringLiteral("%1/%2-%3-q%4.jpg").arg(dir, stem).arg(height).arg(quality);
            // The lambda captures height by value because it is stored in the target and called
            // after this function returns.
            t.sizeFor = [height](QSize s) { return sizeFor(s, height); };
            t.quality = quality;
            files.emplace_back(QStringLiteral("jpeg %1").arg(quality, 3), t.path);
            return t;
        };
        // In a timed run there is one JPEG target. Bit 1 of extras adds an AVIF beside it and bit
        // 2 a WebP, each with the JPEG's name minus ".jpg", e.g. dir/photo-200-q85.avif.
        if (!m_o.sweep) {
            ConversionTarget t = target(m_o.quality);
            const QString base = t.path.chopped(4);
            if (extras & 1) {
                t.extras.push_back({ExtraFormat::Avif, base + ".avif", avifFor(m_o, size)});
                files.emplace_back(QStringLiteral("avif"), base + ".avif");
            }
            if (extras & 2) {
                t.extras.push_back({ExtraFormat::Webp, base + ".webp", webpFor(m_o, size)});
                files.emplace_back(QStringLiteral("webp"), base + ".webp");
            }
            targets.push_back(std::move(t));
            return targets;
        }
        // In the sweep, every AVIF and WebP value is attached to the first JPEG target, so a
        // single conversion makes every file.
        for (int q : kSweepJpeg)
            targets.push_back(target(q));
        ConversionTarget &first = targets.front();
        for (int q : kSweepAvif) {
            const QString path = QStringLiteral("%1/%2-%3-a%4.avif").arg(dir, stem).arg(height).arg(q);
            first.extras.push_back({ExtraFormat::Avif, path, avifFor(m_o, size, q)});
            files.emplace_back(QStringLiteral("avif %1").arg(q, 3), path);
        }
        for (int q : kSweepWebp) {
            const QString path = QStringLiteral("%1/%2-%3-w%4.webp").arg(dir, stem).arg(height).arg(q);
            first.extras.push_back({ExtraFormat::Webp, path, webpFor(m_o, size, float(q))});
            files.emplace_back(QStringLiteral("webp %1").arg(q, 3), path);
        }
        return targets;
    }

    void picture(const QFileInfo &source, ConversionMemory &memory)
    {
        QTemporaryDir dir;
        const QString stem = source.completeBaseName();
        std::vector<std::pair<QString, QString>> files[2];
        // The formats are made in separate runs when timed, so that each one's encoding time is
        // told apart; the sweep makes everything in one.
        const std::vector<int> runs = m_o.sweep ? std::vector<int>{3} : std::vector<int>{0, 1, 2};
        // extraNs is indexed by run: slot 1 holds the AVIF time and slot 2 the WebP time.
        qint64 jpegNs = 0, extraNs[3] = {};
        const std::optional<PictureHeader> header = readPictureHeader(source.filePath());
        // A picture whose header cannot be read counts as a failure and is skipped.
        if (!header) {
            ++m_failures;
            return;
        }
        // Target sizes come from the upright size, so they match outputs that the converter has
        // turned upright.
        const QSize upright = header->uprightSize();
        for (int extras : runs) {
            std::vector<ConversionTarget> targets;
            for (int k = 0; k < 2; ++k) {
                std::vector<std::pair<QString, QString>> labelled;
                auto more = targetsFor(upright, kSizes[k], dir.path(), stem, labelled, extras);
                // The first run records every label. Later runs write their JPEG to the same path
                // again, so they add only their extra format's label, which is the last one
                // pushed.
                if (extras == runs.front() || m_o.sweep)
                    files[k].insert(files[k].end(), labelled.begin(), labelled.end());
                else
                    files[k].push_back(labelled.back());
                for (auto &t : more)
                    targets.push_back(std::move(t));
            }
            // One conversion covers both sizes of a run.
            const ConversionReport report = convertPicture(source.filePath(), targets, memory);
            if (!report.ok()) {
                std::fprintf(stderr, "%s: %s %s\n", qPrintable(source.fileName()), qPrintable(report.error),
                             qPrintable(failureList(report.failedTargets)));
                ++m_failures;
                return;
            }
            // JPEG encoding time is taken only from run 0, so JPEG is counted once even though
            // every run encodes it.
            if (extras == 0)
                jpegNs += report.cost.encodeNs;
            extraNs[std::min(extras, 2)] += report.cost.extraEncodeNs;
        }
        // The original is decoded once per picture, after all runs, with the same upright and sRGB
        // handling as the outputs.
        const judge::Planes original = judge::toPlanes(judge::readUpright(source.filePath()));
        std::map<QString, std::pair<double, double>> scores[2];
        std::map<QString, qint64> bytes[2];
        for (int k = 0; k < 2; ++k) {
            std::optional<judge::Planes> ideal;
            for (const auto &[label, path] : files[k]) {
                const std::optional<QImage> made = readBack(path);
                if (!made || made->isNull()) {
                    std::fprintf(stderr, "%s: unreadable\n", qPrintable(path));
                    ++m_failures;
                    continue;
                }
                const judge::Planes ours = judge::toPlanes(*made);
                // The reference is built once per size from the first readable output's
                // dimensions. All outputs of that size are compared with it.
                if (!ideal)
                    ideal = judge::reference(original, made->width(), made->height());
                scores[k][label] = {judge::ssim(ours, *ideal), judge::psnr(ours, *ideal)};
                bytes[k][label] = QFileInfo(path).size();
            }
        }
        // The lock is taken only to merge this picture's results into the shared sums and times.
        std::lock_guard lock(m_mutex);
        for (int k = 0; k < 2; ++k)
            for (const auto &[label, s] : scores[k])
                m_sums[k][label].add(s.first, s.second, bytes[k][label]);
        m_time[QStringLiteral("jpeg")] += jpegNs;
        m_time[QStringLiteral("avif")] += extraNs[1];
        m_time[QStringLiteral("webp")] += extraNs[2];
    }

    void printFormats()
    {
        for (int k = 0; k < 2; ++k) {
            // The settings are shown for a 3:2 picture: 300 x 200 for thumbnails and 1536 x 1024
            // for copies.
            const QSize size = sizeFor({3, 2}, kSizes[k]);
            const AvifSettings a = avifFor(m_o, size);
            const WebpSettings w = webpFor(m_o, size);
            std::printf(
                "%s (3:2): JPEG quality %d; AVIF quantizer %d, speed %d, %s; WebP quality %.1f, method %d\n",
                kSizeNames[k], m_o.quality, a.quantizer, a.speed,
                a.encoder == AvifEncoder::Svt ? "SVT-AV1" : "aom", double(w.quality), w.method);
        }
        std::printf("%-10s %-5s %5s %9s %8s %8s %7s\n", "", "", "files", "KB", "bytes/JPEG", "SSIM", "PSNR");
        qint64 total[3] = {};
        const QString jpegLabel = QStringLiteral("jpeg %1").arg(m_o.quality, 3);
        for (int k = 0; k < 2; ++k) {
            // JPEG is the baseline for the byte ratio and the SSIM difference. Reading a missing
            // label with operator[] adds an empty Sum, which prints as a row of zeros.
            const Sum &jpeg = m_sums[k][jpegLabel];
            for (const auto &[label, name, n] :
                 {std::tuple{jpegLabel, "jpeg", 0}, std::tuple{QStringLiteral("avif"), "avif", 1},
                  std::tuple{QStringLiteral("webp"), "webp", 2}}) {
                const Sum &s = m_sums[k][label];
                total[n] += s.bytes;
                std::printf("%-10s %-5s %5d %9.1f %8.3fx %8.4f %7.2f  (SSIM %+.4f)\n", kSizeNames[k], name,
                            s.count, s.bytes / 1024.0, jpeg.bytes ? double(s.bytes) / jpeg.bytes : 0,
                            s.meanSsim(), s.meanPsnr(), s.meanSsim() - jpeg.meanSsim());
            }
        }
        // Totals add both sizes, and each format's ratio is taken against the JPEG total.
        for (const auto &[name, n] : {std::pair{"jpeg", 0}, std::pair{"avif", 1}, std::pair{"webp", 2}})
            std::printf("%-10s %-5s %15.1f KB %8.3fx   encoding %.2f s CPU\n", "all", name, total[n] / 1024.0,
                        total[0] ? double(total[n]) / total[0] : 0, m_time[QString::fromLatin1(name)] / 1e9);
    }

    // The value of a sweep whose SSIM meets `target`, interpolated between the two around it;
    // the values run from worse to better quality.
    static double matching(const std::vector<std::pair<int, double>> &curve, double target)
    {
        // The loop takes the first adjacent pair that brackets the target in either direction and
        // interpolates linearly. For example, 20 (SSIM 0.95) and 16 (SSIM 0.96) with a target of
        // 0.955 give 20 + 0.5 * -4 = 18. A target outside the curve gives NaN, which prints as
        // nan.
        for (std::size_t i = 1; i < curve.size(); ++i) {
            const auto [v0, s0] = curve[i - 1];
            const auto [v1, s1] = curve[i];
            if ((s0 <= target && target <= s1) || (s1 <= target && target <= s0))
                return s1 == s0 ? v0 : v0 + (target - s0) / (s1 - s0) * (v1 - v0);
        }
        return std::nan("");
    }

    void printSweep()
    {
        for (int k = 0; k < 2; ++k) {
            std::printf("%s\n%-9s %5s %8s %7s %9s\n", kSizeNames[k], "setting", "files", "SSIM", "PSNR",
                        "KB");
            // Rows follow the map's label order, so the AVIF, JPEG and WebP settings appear in
            // groups.
            for (const auto &[label, s] : m_sums[k])
                std::printf("%-9s %5d %8.4f %7.2f %9.1f\n", qPrintable(label), s.count, s.meanSsim(),
                            s.meanPsnr(), s.bytes / 1024.0);
        }
        std::printf("\nmatching SSIM (thumbnails and copies averaged)\n%5s %8s %10s %9s\n", "jpeg", "SSIM",
                    "avif q", "webp q");
        // The two sizes' mean SSIMs are averaged with equal weight, whatever their file counts.
        const auto mean = [&](const QString &label) {
            return (m_sums[0][label].meanSsim() + m_sums[1][label].meanSsim()) / 2;
        };
        std::vector<std::pair<int, double>> avif, webp; // worse first
        // The AVIF list is walked backwards, from 32 down to 8, to give the worse-first order that
        // matching expects. The WebP list is already in that order.
        for (auto it = std::rbegin(kSweepAvif); it != std::rend(kSweepAvif); ++it)
            avif.emplace_back(*it, mean(QStringLiteral("avif %1").arg(*it, 3)));
        for (int q : kSweepWebp)
            webp.emplace_back(q, mean(QStringLiteral("webp %1").arg(q, 3)));
        for (int q : kSweepJpeg) {
            const double target = mean(QStringLiteral("jpeg %1").arg(q, 3));
            std::printf("%5d %8.4f %10.1f %9.1f\n", q, target, matching(avif, target),
                        matching(webp, target));
        }
    }

    // These lists set the sweep's file names and labels. Values wider than three digits would no
    // longer sort by label.
    static constexpr int kSweepJpeg[] = {70, 85, 95};
    static constexpr int kSweepAvif[] = {8, 12, 16, 18, 20, 22, 24, 28, 32};
    static constexpr int kSweepWebp[] = {70, 80, 84, 88, 92, 96};

    Options m_o;
    // m_mutex guards m_sums and m_time. m_failures is atomic and is counted without the lock.
    std::mutex m_mutex;
    std::map<QString, Sum> m_sums[2];
    std::map<QString, qint64> m_time;
    std::atomic<int> m_failures{0};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool more = i + 1 < args.size();
        if (a == QLatin1String("--sweep"))
            o.sweep = true;
        else if (a == QLatin1String("--quality") && more)
            o.quality = args[++i].toInt();
        else if (a == QLatin1String("--threads") && more)
            o.threads = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--avif-speed") && more)
            o.avifSpeed = args[++i].toInt();
        else if (a == QLatin1String("--avif-encoder") && more)
            o.avifEncoder = args[++i] == QLatin1String("svt") ? AvifEncoder::Svt : AvifEncoder::Aom;
        else if (a == QLatin1String("--webp-method") && more)
            o.webpMethod = args[++i].toInt();
        else if (a == QLatin1String("--avif-option") && more) {
            // The text splits at the first '='. Without one, indexOf gives -1, left(-1) returns
            // the whole text as the key and the value is empty.
            const QByteArray option = args[++i].toUtf8();
            const qsizetype eq = option.indexOf('=');
            o.avifOptions.emplace_back(option.left(eq), eq < 0 ? QByteArray() : option.mid(eq + 1));
        } else if (a == QLatin1String("--avif-shift") && more)
            o.avifQuantizerShift = args[++i].toDouble();
        else
            o.sources = a;
    }
    if (o.sources.isEmpty()) {
        std::fprintf(stderr,
                     "usage: vtm_formats_bench [--sweep] [--quality Q] [--threads N] [--avif-speed S] "
                     "[--avif-encoder aom|svt] [--avif-option KEY=VALUE] [--avif-shift DQ] [--webp-method M] "
                     "SOURCE_DIR\n");
        return 2;
    }
    // A limit of 0 removes QImageReader's allocation cap, so large originals can be decoded.
    QImageReader::setAllocationLimit(0);
    return Bench(o).run();
}
