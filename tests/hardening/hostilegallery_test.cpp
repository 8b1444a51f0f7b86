// SPDX-License-Identifier: GPL-3.0-or-later
// A gallery over broken pictures: every failure named, every other picture written.
#include "generator/generatorfixture.h"
#include "heiffixtures.h"
#include "imaging/picture.h"
#include "project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vtm {
namespace {

using Outcome = GenerationReport::Outcome;
using test::GalleryFixture;

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A well-formed PNG whose header claims 100000 x 100000 pixels (40 GB when decoded).
QByteArray decompressionBomb()
{
    const QByteArray ihdr =
        QByteArray("IHDR") + bigEndian(100000) + bigEndian(100000) + QByteArray("\x08\x02\x00\x00\x00", 5);
    const QByteArray idat = QByteArray("IDAT") + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    auto chunk = [](const QByteArray &typeAndData) {
        return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(crc32(typeAndData));
    };
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk(ihdr) + chunk(idat) + chunk("IEND");
}

void addFile(GalleryFixture &f, const QString &name, const QByteArray &bytes)
{
    ASSERT_TRUE(test::writeFile(f.src() + QLatin1Char('/') + name, bytes));
    f.input.pictures.append({f.src(), name, name, QString()});
}

// HEIF files broken the ways phones' files break, put together from sound tiles.
void addBrokenHeifFiles(GalleryFixture &f, QStringList &broken)
{
    std::vector<test::CodedPicture> tiles;
    for (const QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(colour);
        const std::optional<test::CodedPicture> tile = test::codedPictureOf(test::heifEncoded(image));
        ASSERT_TRUE(tile);
        tiles.push_back(*tile);
    }
    const auto grid = [&](const std::function<void(test::HeifLayout &)> &change) {
        test::HeifLayout layout;
        layout.tiles = tiles;
        layout.gridRows = 2;
        layout.gridColumns = 2;
        layout.gridSize = QSize(128, 128);
        change(layout);
        return test::heifAssembled(layout);
    };
    const QByteArray sound = grid([](test::HeifLayout &) {});
    addFile(f, QStringLiteral("abgeschnitten.heic"), sound.left(sound.size() * 2 / 3));
    addFile(f, QStringLiteral("fehlende_kachel.heic"), grid([](test::HeifLayout &l) {
                l.gridReferences = {1, 2, 3, 77};
            }));
    addFile(f, QStringLiteral("zirkelbezug.heic"),
            grid([](test::HeifLayout &l) { l.gridNamesItself = true; }));
    addFile(f, QStringLiteral("riesig.avif"),
            grid([](test::HeifLayout &l) { l.gridSize = QSize(65000, 65000); }));
    broken << QStringLiteral("abgeschnitten.heic") << QStringLiteral("fehlende_kachel.heic")
           << QStringLiteral("zirkelbezug.heic") << QStringLiteral("riesig.avif");
}

bool named(const QList<Failure> &failures, const QString &name)
{
    for (const Failure &failure : failures) {
        if (failure.path.contains(name) || failure.reason.contains(name))
            return true;
    }
    return false;
}

// Deletes `doomed` as soon as any file in `watched` is opened: the run has then passed its checks
// and begun reading pictures, and `doomed` comes after all of them.
class DeleteOnFirstOpen {
public:
    DeleteOnFirstOpen(const QStringList &watched, const QString &doomed)
    {
        m_fd = inotify_init1(IN_CLOEXEC);
        for (const QString &path : watched)
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
        m_thread = std::thread([this, doomed] {
            char buffer[4096];
            if (read(m_fd, buffer, sizeof buffer) > 0)
                m_deleted = QFile::remove(doomed);
        });
    }
    ~DeleteOnFirstOpen()
    {
        close(m_fd); // ends a read that never saw an open
        m_thread.join();
    }
    bool deleted() const { return m_deleted; }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_deleted{false};
};

TEST(HostileGallery, BrokenPicturesFailByNameAndTheRestIsWritten)
{
    GalleryFixture f;
    ProjectSettings &s = f.input.settings;
    s.chkGenThumbnails = 1;
    s.chkConvertOPics = 1;
    f.setTemplate("<html><VIGNETTARIUM_SOURCE></html>");

    // Pictures large enough that the workers are busy with them when the doomed one is deleted.
    QStringList good;
    QStringList goodPaths;
    const int busy = QThread::idealThreadCount() + 3;
    for (int i = 0; i < busy; ++i) {
        good << QStringLiteral("gut%1.jpg").arg(i);
        f.addPicture(good.last(), 2000, 1500);
        goodPaths << f.input.pictures.last().fullPath();
    }
    const QByteArray jpeg = test::readFile(goodPaths.first());
    addFile(f, QStringLiteral("leer.jpg"), {});
    addFile(f, QStringLiteral("abgeschnitten.jpg"), jpeg.left(jpeg.size() / 3));
    addFile(f, QStringLiteral("text.jpg"), "Das ist kein Bild.\n");
    addFile(f, QStringLiteral("bombe.png"), decompressionBomb());
    addFile(f, QStringLiteral("verschwindet.jpg"), jpeg);
    // A PNG named .jpg is a picture all the same: the content decides.
    ASSERT_TRUE(test::writePicture(f.src() + QStringLiteral("/falsche_endung.jpg"), 40, 30, "PNG"));
    f.input.pictures.append({f.src(), QStringLiteral("falsche_endung.jpg"), QString(), QString()});
    good << QStringLiteral("falsche_endung.jpg");
    QStringList broken{"leer.jpg", "abgeschnitten.jpg", "text.jpg", "bombe.png", "verschwindet.jpg"};
    addBrokenHeifFiles(f, broken);

    GenerationReport report;
    {
        DeleteOnFirstOpen deleter(goodPaths, f.src() + QStringLiteral("/verschwindet.jpg"));
        report = f.run();
        EXPECT_TRUE(deleter.deleted());
    }
    ASSERT_EQ(report.outcome, Outcome::Completed);
    for (const QString &name : broken)
        EXPECT_TRUE(named(report.failures, name)) << qPrintable(name);
    const QString pictures = f.outFile(QStringLiteral("index_img/"));
    for (const QString &name : good) {
        EXPECT_FALSE(named(report.failures, name)) << qPrintable(name);
        EXPECT_TRUE(probePictureSize(pictures + QStringLiteral("tn_") + name).has_value())
            << qPrintable(name);
        EXPECT_TRUE(probePictureSize(pictures + name + QStringLiteral(".jpg")).has_value())
            << qPrintable(name);
        EXPECT_TRUE(QFileInfo::exists(pictures + name + QStringLiteral(".html"))) << qPrintable(name);
    }
    // The upload list holds every file the run wrote, and every file it names is there or failed.
    QStringList failed;
    for (const Failure &failure : report.failures)
        failed << failure.path;
    for (const QString &file : f.outputFiles()) {
        EXPECT_TRUE(report.uploadList.contains(f.outFile(file))) << qPrintable(file);
        EXPECT_FALSE(file.endsWith(QLatin1String(".vtm-part"))) << qPrintable(file);
    }
    for (const QString &file : report.uploadList)
        EXPECT_TRUE(QFileInfo::exists(file) || failed.contains(file)) << qPrintable(file);
    // Each failure is one file with a German reason.
    for (const Failure &failure : report.failures)
        EXPECT_FALSE(failure.reason.isEmpty()) << qPrintable(failure.path);
}

// The run checks before it writes: a picture that cannot be reached stops it with its name.
TEST(HostileGallery, SymlinkLoopStopsTheRunBeforeAnythingIsWritten)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString loop = f.src() + QStringLiteral("/schleife.jpg");
    ASSERT_TRUE(QFile::link(loop, loop));
    f.input.pictures.insert(1, {f.src(), QStringLiteral("schleife.jpg"), QString(), QString()});

    const GenerationReport report = f.run();
    EXPECT_EQ(report.outcome, Outcome::CheckFailed);
    ASSERT_EQ(f.prompter.shown.size(), 1);
    EXPECT_EQ(f.prompter.shown[0].kind, test::ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(f.prompter.shown[0].text.contains(loop)) << qPrintable(f.prompter.shown[0].text);
    EXPECT_TRUE(f.outputFiles().isEmpty());
    EXPECT_TRUE(report.uploadList.isEmpty());
}

TEST(HostileGallery, UnreadablePictureStopsTheRunBeforeAnythingIsWritten)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("geheim.jpg")});
    const QString secret = f.input.pictures.last().fullPath();
    ASSERT_TRUE(QFile::setPermissions(secret, {}));

    if (getuid() != 0) {
        const GenerationReport report = f.run();
        EXPECT_EQ(report.outcome, Outcome::CheckFailed);
        ASSERT_EQ(f.prompter.shown.size(), 1);
        EXPECT_TRUE(f.prompter.shown[0].text.contains(secret));
        EXPECT_TRUE(f.outputFiles().isEmpty());
        return;
    }
    // Root reads every file: the command-line program runs as nobody instead.
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "root reads every file and setpriv is missing to run as another user";
    const QString folder = QFileInfo(f.src()).path();
    for (const QString &dir : {folder, f.src(), f.out(), f.input.programFolder})
        QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ReadOther | QFile::ExeOther |
                                       QFile::WriteOther);
    const QString readable = f.input.pictures.first().fullPath();
    QFile::setPermissions(readable, QFile::permissions(readable) | QFile::ReadOther);
    QFile::setPermissions(f.input.settings.txtPattern, QFile::ReadOwner | QFile::ReadOther);
    Project project;
    project.Settings = f.input.settings;
    project.Pictures = f.input.pictures;
    project.ProjectFile = QFileInfo(f.src()).path() + QStringLiteral("/galerie.vtmini");
    QString error;
    ASSERT_TRUE(saveProject(project, f.input.programFolder, &error)) << qPrintable(error);
    QFile::setPermissions(project.ProjectFile, QFile::ReadOwner | QFile::ReadOther);

    QProcess process;
    const QString cli = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                        QStringLiteral("/vignettarium-cli");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIGNETTARIUM_HOME"), f.input.programFolder);
    env.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), cli, QStringLiteral("generate"), project.ProjectFile});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 2) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("Die Grafik \"%1\" existiert nicht.").arg(secret)))
        << qPrintable(err);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(f.outputFiles().isEmpty()) << qPrintable(f.outputFiles().join(' '));
}

struct CliRun {
    int exitCode = -1;
    QStringList written;
    QString err;
};

CliRun runCliOn(const QString &project, const QString &programFolder)
{
    QTemporaryDir settings; // the user's settings stay untouched
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIGNETTARIUM_HOME"), programFolder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) +
                      QStringLiteral("/vignettarium-cli"),
                  {QStringLiteral("generate"), project});
    EXPECT_TRUE(process.waitForFinished(600000)) << "no hang";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "no crash";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(process.readAllStandardError())};
}

// Every hostile case of the tests above and of the generator's robustness tests in one folder,
// run by the real program: each failure named, every written file whole, no part file left.
TEST(HostileGallery, FolderOfEveryHostileCaseRunsThroughTheProgram)
{
    GalleryFixture f;
    ProjectSettings &s = f.input.settings;
    s.chkGenThumbnails = 1;
    s.chkConvertOPics = 1;
    s.chkToolTips = 1;
    // A design with 100000 stray closing block tags and a size tag.
    f.setTemplate("<html><VIGNETTARIUM_SOURCE><VIGNETTARIUM_PICDESC>" +
                  QByteArray("</VIGNETTARIUM_INDEX></VIGNETTARIUM_SUB>").repeated(100000) + "</html>");
    f.addPicture(QStringLiteral("gut.jpg"), 2000, 1500);
    const QString good = f.input.pictures[0].fullPath();
    f.input.pictures[0].FileDesc = QStringLiteral("Größe <SIZE>");
    f.input.pictures[0].FileTitle = QStringLiteral("Ti") + QChar(0) + QStringLiteral("tel"); // a NUL
    ASSERT_TRUE(QFile::link(good, f.src() + QStringLiteral("/verweis.jpg")));
    ASSERT_EQ(link(QFile::encodeName(good).constData(), QFile::encodeName(f.src() + "/hart.jpg").constData()),
              0);
    for (const char *name : {"verweis.jpg", "hart.jpg", "gut.jpg"})
        f.input.pictures.append(
            {f.src(), QLatin1String(name), QLatin1String(name), QStringLiteral("<SIZE>")});
    const QByteArray jpeg = test::readFile(good);
    addFile(f, QStringLiteral("leer.jpg"), {});
    addFile(f, QStringLiteral("abgeschnitten.jpg"), jpeg.left(jpeg.size() / 3));
    addFile(f, QStringLiteral("text.jpg"), "Das ist kein Bild.\n");
    addFile(f, QStringLiteral("bombe.png"), decompressionBomb());
    addFile(f, QStringLiteral("rück\\strich.jpg"), jpeg);
    f.input.pictures.last().FileDesc = QStringLiteral("<SIZE>");
    const QStringList broken{"leer.jpg", "abgeschnitten.jpg", "text.jpg", "bombe.png"};
    // Part files of a run that was killed.
    QDir().mkpath(f.outFile(QStringLiteral("index_img")));
    for (const char *stale : {".alt.jpg.7.vtm-part", "index_img/.tn_alt.jpg.2.vtm-part"})
        test::writeFile(f.outFile(QLatin1String(stale)), "halb");

    // The project file: a stray Windows-1252 byte, and a server field holding a login.
    Project project;
    project.Settings = s;
    project.Settings.Server = QStringLiteral("ftp://ich:geheim@ftp.example.org");
    project.Pictures = f.input.pictures;
    project.ProjectFile = f.path(QStringLiteral("feindlich.vtmini"));
    QString error;
    ASSERT_TRUE(saveProject(project, f.input.programFolder, &error)) << qPrintable(error);
    test::writeFile(project.ProjectFile, "; Entw\xFCrfe\r\n" + test::readFile(project.ProjectFile));
    // A second project whose texts nest tags until a page would outgrow any memory.
    Project growing = project;
    growing.Pictures = {project.Pictures[0]};
    growing.Settings.SaveDir = f.path(QStringLiteral("wuchernd"));
    growing.Settings.txtTitle = QStringLiteral("<VIGNETTARIUM_OPICLINK>").repeated(400);
    growing.Settings.txtLinkWeb = QStringLiteral("<VIGNETTARIUM_SITETITLE>").repeated(400);
    growing.ProjectFile = f.path(QStringLiteral("wuchernd.vtmini"));
    growing.Settings.txtPattern = f.path(QStringLiteral("wuchernd.html"));
    test::writeFile(growing.Settings.txtPattern, "<VIGNETTARIUM_TITLE><VIGNETTARIUM_SOURCE>");
    QDir().mkpath(growing.Settings.SaveDir);
    ASSERT_TRUE(saveProject(growing, f.input.programFolder, &error)) << qPrintable(error);

    const CliRun run = runCliOn(project.ProjectFile, f.input.programFolder);
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.err);
    for (const QString &name : broken)
        EXPECT_TRUE(run.err.contains(name)) << qPrintable(name) << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains(QStringLiteral("geheim")));
    const QString pictures = f.outFile(QStringLiteral("index_img/"));
    for (const char *page :
         {"gut.jpg.html", "verweis.jpg.html", "hart.jpg.html", "gut-2.jpg.html", "rück\\strich.jpg.html"}) {
        const QString path = pictures + QString::fromUtf8(page);
        EXPECT_TRUE(run.written.contains(path)) << page;
        const QByteArray bytes = test::readFile(path);
        EXPECT_TRUE(bytes.endsWith("</html>\r\n")) << page;
        EXPECT_FALSE(bytes.contains("VIGNETTARIUM") || bytes.contains('\0')) << page;
        EXPECT_TRUE(bytes.contains(" KB")) << page;
    }
    EXPECT_TRUE(test::readFile(pictures + QStringLiteral("gut.jpg.html")).contains("title=\"Titel\""));
    EXPECT_TRUE(test::readFile(f.outFile(QStringLiteral("index.html"))).contains("rück%5Cstrich.jpg.html"));
    // Every listed file is there and whole; nothing else but the pictures' own lies in the target.
    for (const QString &file : run.written)
        EXPECT_TRUE(QFileInfo(file).size() > 0) << qPrintable(file);
    for (const QString &file : f.outputFiles()) {
        EXPECT_TRUE(run.written.contains(f.outFile(file))) << qPrintable(file);
        EXPECT_FALSE(file.contains(QLatin1String(".vtm-part"))) << qPrintable(file);
    }

    const CliRun grown = runCliOn(growing.ProjectFile, f.input.programFolder);
    EXPECT_EQ(grown.exitCode, 3) << qPrintable(grown.err);
    EXPECT_TRUE(grown.err.contains(growing.Settings.SaveDir + QStringLiteral("/index.html")))
        << qPrintable(grown.err);
    EXPECT_FALSE(QFileInfo::exists(growing.Settings.SaveDir + QStringLiteral("/index.html")));

    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "peak memory in KB of the largest run";
}

} // namespace
} // namespace vtm
