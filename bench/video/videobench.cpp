// SPDX-License-Identifier: GPL-3.0-or-later
// One clip job per call, so that the bench script can time each and read its peak memory:
//   vtm_video_bench webvideo SOURCE TARGET [--height H] [--threads N] [--preset P] [--quality Q]
//   vtm_video_bench poster SOURCE...     (prints the milliseconds of probe + poster per clip, and each)
#include "video/clip.h"
#include "video/poster.h"
#include "video/webvideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace vtm;

// Names the reason on stderr once, here, so the callers only have to test the optional.
static std::optional<ClipInfo> probe(const QString &path)
{
    ClipError error;
    std::optional<ClipInfo> info = probeClip(path, &error);
    if (!info)
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error.reason));
    return info;
}

static int webVideo(const QStringList &arguments)
{
    WebVideoSettings settings;
    QStringList files;
    // Options may come in any order around the two file names; an option without its value at the
    // end is taken as a file, and the count check below then returns 1.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--height" && hasValue)
            settings.bound = QSize(0, arguments[++i].toInt());
        else if (argument == "--threads" && hasValue)
            settings.threads = arguments[++i].toInt();
        else if (argument == "--preset" && hasValue)
            settings.preset = arguments[++i].toLatin1();
        else if (argument == "--quality" && hasValue)
            settings.quality = arguments[++i].toInt();
        else
            files << argument;
    }
    // Exit 1 for a wrong call; 2 below for a clip that cannot be probed or converted.
    if (files.size() != 2)
        return 1;
    const std::optional<ClipInfo> info = probe(files[0]);
    if (!info)
        return 2;
    const WebVideoResult result = makeWebVideo(files[0], *info, files[1], settings);
    if (result.outcome == WebVideoOutcome::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error.reason));
        return 2;
    }
    // Tells the bench script which way the job went: the source remuxed or encoded anew.
    std::printf("%s\n", result.outcome == WebVideoOutcome::Remuxed ? "remuxed" : "encoded");
    return 0;
}

static int posters(const QStringList &files)
{
    for (const QString &file : files) {
        // One timer per clip: the reading after the probe splits the total, e.g. 120.0 ms in all
        // with a 20.0 ms probe prints "120.0 (probe 20.0, poster 100.0)".
        QElapsedTimer timer;
        timer.start();
        const std::optional<ClipInfo> info = probe(file);
        const qint64 probed = timer.nsecsElapsed();
        ClipError error;
        // The first clip that cannot be probed or given a poster ends the run with 2; lines
        // printed for earlier clips stay.
        if (!info || !makePoster(file, *info, &error))
            return 2;
        const qint64 all = timer.nsecsElapsed();
        std::printf("%.1f (probe %.1f, poster %.1f)\n", double(all) / 1e6, double(probed) / 1e6,
                    double(all - probed) / 1e6);
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 1;
    // The first word picks the job; an empty or unknown command returns 1 without a message.
    const QString command = arguments.takeFirst();
    if (command == "webvideo")
        return webVideo(arguments);
    if (command == "poster")
        return posters(arguments);
    return 1;
}
