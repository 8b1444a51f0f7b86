// SPDX-License-Identifier: GPL-3.0-or-later
// One upload of a list of files with the program's own engine, timed: what run.py sets beside
// lftp. Prints the seconds, the files sent and how the upload ended.
//
//   vtm_upload_bench SERVER USER FOLDER SAVE_DIR CONNECTIONS LIST [CA_FILE]
//   (the password comes from VIGNETTARIUM_FTP_PASSWORD)

#include "net/ftpupload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

class Quiet : public vtm::UploadObserver {
public:
    void fileStarted(int, const QString &, qint64) override {}
    void fileProgress(qint64, qint64) override {}
    void fileFinished(int, const QString &, bool) override {}
    bool cancelRequested() override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7) {
        std::fprintf(stderr,
                     "usage: vtm_upload_bench SERVER USER FOLDER SAVE_DIR CONNECTIONS LIST [CA_FILE]\n");
        return 1;
    }
    QFile list(args[6]);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    vtm::UploadJob job;
    job.server = args[1];
    job.user = args[2];
    job.password = qEnvironmentVariable("VIGNETTARIUM_FTP_PASSWORD");
    job.serverFolder = vtm::normaliseServerFolder(args[3]);
    job.saveDir = args[4];
    job.connections = args[5].toInt();
    job.files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    job.entryPage = job.files.value(0);
    if (args.size() > 7)
        job.caFile = args[7];
    Quiet quiet;
    QElapsedTimer timer;
    timer.start();
    const vtm::UploadResult result = vtm::uploadFiles(job, quiet);
    std::printf("%.3f %d %d\n", double(timer.nsecsElapsed()) / 1e9, result.filesSent, int(result.status));
    return result.status == vtm::UploadResult::Status::Completed && result.failedFiles.isEmpty() ? 0 : 2;
}
