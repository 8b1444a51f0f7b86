// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"

#include "video/clip.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>
#include <functional>

namespace vtm::test {

// Errors are the only output, stdin is never read and -y overwrites an existing output instead of
// asking. A process that fails to start, runs past 120000 ms or exits with a nonzero code logs the
// arguments with ffmpeg's stderr and gives false.
bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qWarning("ffmpeg %s failed: %s", qPrintable(arguments.join(' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Neither the wait's result nor the exit code is checked: the caller gets whatever ffprobe printed
// on stdout, trimmed, so a failure shows up as an empty or partial string.
static QString runProbe(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"), QStringList{"-hide_banner", "-loglevel", "error"} + arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The error is filled in but not read, and a clip that probeClip cannot read gives a null QSize.
QSize probedUprightSize(const QString &path)
{
    ClipError error;
    const std::optional<ClipInfo> clip = probeClip(path, &error);
    return clip ? clip->uprightSize() : QSize();
}

QList<double> frameTimes(const QString &path)
{
    // csv=p=0 prints one packet's pts_time per line with no section name.
    const QString text =
        runProbe({"-select_streams", "v:0", "-show_entries", "packet=pts_time", "-of", "csv=p=0", path});
    QList<double> times;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        times << line.toDouble();
    // Packets come in decoding order, so sorting puts the times in presentation order.
    std::sort(times.begin(), times.end());
    return times;
}

QString probeEntry(const QString &path, const QString &entry, const QString &select)
{
    // A bare name is taken as a stream field, e.g. "color_transfer" becomes
    // "stream=color_transfer", while "format=duration" passes through as it is.
    const QString what = entry.contains('=') ? entry : QStringLiteral("stream=") + entry;
    QStringList arguments{"-show_entries", what, "-of", "default=nw=1:nk=1", path};
    // Only stream entries get -select_streams. default=nw=1:nk=1 makes ffprobe print the bare
    // value without wrapper or key.
    if (!entry.startsWith(QStringLiteral("format=")))
        arguments = QStringList{"-select_streams", select} + arguments;
    return runProbe(arguments);
}

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened aborts the whole test process rather than returning empty
    // bytes.
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Writes a big-endian 32-bit field, as MP4 boxes store them; at + 4 must lie within bytes.
void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

// The video track's header (tkhd with a width) gets the matrix that phones write for a clip
// held upright: turned 90 degrees clockwise for display.
void turnClockwise(const QString &path)
{
    QByteArray bytes = readAll(path);
    // at points at the type tag, so at + 4 is the version byte that follows it, and the next
    // search starts past this tag.
    for (qsizetype at = bytes.indexOf("tkhd"); at >= 0; at = bytes.indexOf("tkhd", at + 4)) {
        if (bytes[at + 4] != 0) // version 1 is not what ffmpeg writes here
            continue;
        // Counting from the type tag, the matrix starts 44 bytes on, after the version, flags,
        // times, IDs, duration, layer, group and volume fields; the 36-byte matrix is followed by
        // width, so matrix + 40 is the height.
        const qsizetype matrix = at + 44;
        const quint32 height = qFromBigEndian<quint32>(bytes.constData() + matrix + 40);
        // A zero height marks a track without a picture, such as the sound track, which keeps its
        // matrix.
        if (height == 0)
            continue;
        const quint32 one = 0x10000;
        // The rotation entries are 16.16 fixed point, and the translation by height moves the
        // turned picture back into positive coordinates.
        const quint32 values[9] = {0, one, 0, quint32(-qint32(one)), 0, 0, height, 0, 0x40000000};
        for (int i = 0; i < 9; ++i)
            put32(bytes, matrix + 4 * i, values[i]);
    }
    writeAll(path, bytes);
}

// Every duration of a one-frame MP4 set to zero: movie, track, media header and sample times.
void zeroDurations(const QString &path)
{
    QByteArray bytes = readAll(path);
    // offsetV0 counts from the type tag and is right only for version 0 headers, hence the version
    // check; mvhd and mdhd keep their duration 20 bytes on and tkhd 24 bytes on.
    const auto zeroField = [&](const char *box, qsizetype offsetV0) {
        for (qsizetype at = bytes.indexOf(box); at >= 0; at = bytes.indexOf(box, at + 4))
            if (bytes[at + 4] == 0)
                put32(bytes, at + offsetV0, 0);
    };
    zeroField("mvhd", 20);
    zeroField("tkhd", 24);
    zeroField("mdhd", 20);
    // The stts count sits 8 bytes past the tag and its entries start at 12, each a sample count
    // followed by a duration, so +4 within an entry is the duration.
    const qsizetype stts = bytes.indexOf("stts");
    const quint32 entries = qFromBigEndian<quint32>(bytes.constData() + stts + 8);
    for (quint32 i = 0; i < entries; ++i)
        put32(bytes, stts + 12 + 8 * i + 4, 0);
    writeAll(path, bytes);
}

// Keeps the leading fraction of the bytes, e.g. 0.5 of a 1000-byte file keeps the first 500.
void cut(const QString &from, const QString &to, double fraction)
{
    const QByteArray bytes = readAll(from);
    writeAll(to, bytes.left(qsizetype(bytes.size() * fraction)));
}

// 320x240 at 30 frames per second for 2 seconds; extra filters join the same lavfi graph after a
// comma.
QStringList testPicture(const QString &extra = {})
{
    QString source = QStringLiteral("testsrc2=s=320x240:r=30:d=2");
    if (!extra.isEmpty())
        source += ',' + extra;
    return {"-f", "lavfi", "-i", source};
}

const QStringList sound{"-f", "lavfi", "-i", "sine=f=440:d=2"};
const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-threads", "2"};

// One clip, made on the first call, in the folder of this test process.
QString made(const char *name, const std::function<void(const QString &)> &make)
{
    // Both statics live until the process ends, so a clip is built once per process and its folder
    // is removed only then.
    static QTemporaryDir dir;
    static QHash<QString, QString> paths;
    const QString key = QLatin1String(name);
    if (!paths.contains(key)) {
        const QString path = dir.filePath(key);
        // The name is recorded only after make returns; each make used here aborts instead of
        // returning on failure.
        make(path);
        paths.insert(key, path);
    }
    return paths.value(key);
}

std::function<void(const QString &)> byFfmpeg(const QStringList &arguments)
{
    // The output path goes last, after every option, as ffmpeg expects.
    return [arguments](const QString &path) {
        if (!runFfmpeg(arguments + QStringList{path}))
            std::abort();
    };
}

const QStringList hevc10{"-c:v",     "libx265", "-preset",     "ultrafast", "-tag:v",           "hvc1",
                         "-threads", "2",       "-colorspace", "bt2020nc",  "-color_primaries", "bt2020"};

} // namespace

QString Clips::h264() const
{
    return made("h264.mp4",
                byFfmpeg(testPicture() + sound + x264 +
                         QStringList{"-c:a", "aac", "-metadata", "creation_time=2026-07-14T10:20:30Z"}));
}

QString Clips::hevcRotated() const
{
    return made("hevc-rotated.mov", [](const QString &path) {
        byFfmpeg(testPicture() + sound +
                 QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error",
                             "-tag:v", "hvc1", "-threads", "2", "-c:a", "aac"})(path);
        turnClockwise(path);
    });
}

QString Clips::hlg() const
{
    return made(
        "hlg.mov",
        byFfmpeg(testPicture("zscale=tin=bt709:min=bt709:pin=bt709:t=arib-std-b67:m=bt2020nc:p=bt2020:"
                             "npl=100,format=yuv420p10le") +
                 hevc10 +
                 QStringList{"-x265-params",
                             "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc",
                             "-color_trc", "arib-std-b67"}));
}

QString Clips::pq() const
{
    return made(
        "pq.mov",
        byFfmpeg(QStringList{"-f", "lavfi", "-i",
                             "testsrc2=s=320x240:r=30:d=1,zscale=tin=bt709:min=bt709:pin=bt709:"
                             "t=smpte2084:m=bt2020nc:p=bt2020:npl=203,format=yuv420p10le"} +
                 hevc10 +
                 QStringList{"-x265-params",
                             "log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc",
                             "-color_trc", "smpte2084"}));
}

QString Clips::vfr() const
{
    // select keeps frames whose index modulo 10 is below 6, so of each ten frames at 30 per
    // second, numbers 0 to 5 remain and 6 to 9 leave a gap. -vsync vfr keeps those gaps instead of
    // filling them with repeated frames.
    return made("vfr.mkv",
                byFfmpeg(testPicture("select='lt(mod(n\\,10)\\,6)'") + x264 + QStringList{"-vsync", "vfr"}));
}

QString Clips::vp9NoAudio() const
{
    return made("vp9-no-audio.webm", byFfmpeg(testPicture() + QStringList{"-c:v", "libvpx-vp9", "-deadline",
                                                                          "realtime", "-cpu-used", "8"}));
}

QString Clips::pcmSound() const
{
    return made("pcm-sound.mov",
                byFfmpeg(testPicture() + sound + QStringList{"-c:v", "mpeg4", "-c:a", "pcm_s16le"}));
}

QString Clips::blackStart() const
{
    return made(
        "black-start.mp4",
        byFfmpeg(testPicture("drawbox=x=0:y=0:w=iw:h=ih:color=black:t=fill:enable='lt(t,0.4)'") + x264));
}

QString Clips::located() const
{
    return made("located.mov",
                byFfmpeg(testPicture() + sound + x264 +
                         QStringList{"-c:a", "aac", "-metadata", "location=+48.8584+002.2945/"}));
}

QString Clips::audioOnly() const
{
    return made("audio-only.mp4", byFfmpeg(sound + QStringList{"-c:a", "aac"}));
}

QString Clips::truncatedEnd() const
{
    // Calling h264() here builds that clip first if no test has asked for it yet.
    return made("truncated-end.mp4", [this](const QString &path) { cut(h264(), path, 0.5); });
}

QString Clips::truncatedFaststart() const
{
    return made("truncated-faststart.mp4", [this](const QString &path) {
        // The copy with +faststart moves the index to the front, so cutting at 0.6 keeps the index
        // but loses samples it points to; the whole copy stays beside it in the folder.
        const QString whole = path + QStringLiteral(".whole.mp4");
        if (!runFfmpeg({"-i", h264(), "-c", "copy", "-movflags", "+faststart", whole}))
            std::abort();
        cut(whole, path, 0.6);
    });
}

QString Clips::absurd() const
{
    return made("absurd.mkv",
                byFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=9000x4:d=0.2:r=10", "-c:v", "ffv1"}));
}

QString Clips::zeroDuration() const
{
    return made("zero-duration.mp4", [](const QString &path) {
        // The one-frame clip is encoded normally first, and only then are its durations
        // overwritten in place.
        byFfmpeg(testPicture() + x264 + QStringList{"-frames:v", "1"})(path);
        zeroDurations(path);
    });
}

QString Clips::notAClip() const
{
    return made("not-a-clip.mp4", [](const QString &path) {
        writeAll(path, "Dies ist kein Video, nur ein Text mit falscher Endung.\n");
    });
}

const Clips &clips()
{
    // Clips holds no state of its own, since the paths are kept in made(), so a single shared
    // instance serves every test.
    static const Clips all;
    return all;
}

} // namespace vtm::test
