#include "imaging/externalconverter.h"
#include "project/projectsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

const QString program = QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe");
const QString picture = QStringLiteral("C:\\Bilder\\urlaub.jpg");

struct ThumbCase {
    int optSize, rel, relH2B;
    const char *height, *width, *percent;
    const char *line;
};

TEST(ExternalCommandLine, Thumbnail)
{
    const QString thumb = QStringLiteral("C:\\Galerie\\index_img\\tn_urlaub.jpg");
    const ThumbCase cases[] = {
        {0, 1, 0, "75", "120", "25",
         "C:\\Programme\\IrfanView\\i_view32.exe C:\\Bilder\\urlaub.jpg /resample=(0,75) "
         "/convert=C:\\Galerie\\index_img\\tn_urlaub.jpg"},
        {0, 0, 1, "75", "120", "25", "/resample=(120,0) "},
        {0, 0, 0, "90", "120", "25", "/resample=(120,90) "},
        {0, 0, 0, "090", "0120", "25", "/resample=(0120,090) "}, // texts go in as they stand
        {1, 1, 0, "75", "120", "25", "/resample=(400,300) "},
        {1, 0, 0, "75", "120", "150", "/resample=(2400,1800) "},
    };
    for (const ThumbCase &c : cases) {
        ProjectSettings s;
        s.optSize = c.optSize;
        s.chkRelativity = c.rel;
        s.chkRelativityH2B = c.relH2B;
        s.txtSize0 = QString::fromLatin1(c.height);
        s.txtSize1 = QString::fromLatin1(c.width);
        s.txtSize2 = QString::fromLatin1(c.percent);
        const QStringList args = externalThumbnailArguments(s, picture, thumb, QSize(1600, 1200));
        ASSERT_EQ(args.size(), 3);
        EXPECT_EQ(args[0], picture);
        EXPECT_EQ(args[2], QStringLiteral("/convert=") + thumb);
        const QString line = externalCommandLine(program, args);
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.line))) << line.toStdString();
        EXPECT_TRUE(line.startsWith(program + QLatin1Char(' ') + picture + QStringLiteral(" /resample=(")));
    }
}

TEST(ExternalCommandLine, ConvertedOriginalAppendsJpg)
{
    ProjectSettings s;
    s.txtSize3 = QStringLiteral("640");
    s.txtSize4 = QStringLiteral("300");
    const QString target = QStringLiteral("C:\\Galerie\\index_img\\urlaub.jpg");
    s.chkORelativity = 1;
    EXPECT_EQ(
        externalCommandLine(program, externalOriginalArguments(s, picture, target)),
        QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe C:\\Bilder\\urlaub.jpg /resample=(0,300) "
                       "/convert=C:\\Galerie\\index_img\\urlaub.jpg.jpg"));
    s.chkORelativity = 0;
    EXPECT_EQ(externalOriginalArguments(s, picture, target),
              QStringList({picture, QStringLiteral("/resample=(640,300)"),
                           QStringLiteral("/convert=C:\\Galerie\\index_img\\urlaub.jpg.jpg")}));
}

TEST(ExternalCommandLine, PathsWithBlanksStayOneArgumentUnquoted)
{
    ProjectSettings s;
    s.chkRelativity = 1;
    const QString source = QStringLiteral("/home/anna/Meine Bilder/Strand 1.jpg");
    const QString target = QStringLiteral("/srv/galerie/tn_Strand 1.jpg");
    const QStringList args = externalThumbnailArguments(s, source, target, QSize());
    EXPECT_EQ(args, QStringList(
                        {source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + target}));
    EXPECT_EQ(externalCommandLine(QStringLiteral("/opt/conv"), args),
              QStringLiteral("/opt/conv /home/anna/Meine Bilder/Strand 1.jpg /resample=(0,75) "
                             "/convert=/srv/galerie/tn_Strand 1.jpg"));
}

// In percent mode the source's size is read from its header.
TEST(ExternalCommandLine, PercentModeProbesTheSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("urlaub.jpg"));
    ASSERT_TRUE(test::writePicture(source, 1600, 1200));
    ProjectSettings s;
    s.optSize = 1;
    s.txtSize2 = QStringLiteral("25");
    QString error;
    const auto args = externalThumbnailArguments(s, source, QStringLiteral("tn.jpg"), &error);
    ASSERT_TRUE(args) << error.toStdString();
    EXPECT_EQ(args->at(1), QStringLiteral("/resample=(400,300)"));

    const auto missing = externalThumbnailArguments(s, dir.filePath(QStringLiteral("fehlt.jpg")),
                                                    QStringLiteral("tn.jpg"), &error);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(error.contains(QStringLiteral("fehlt.jpg")));

    s.optSize = 0; // pixel modes need no picture at all
    EXPECT_TRUE(externalThumbnailArguments(s, dir.filePath(QStringLiteral("fehlt.jpg")),
                                           QStringLiteral("tn.jpg"), &error));
}

// A small converter of our own: copies the source to the /convert= target once the file named
// in $GATE exists (when GATE is set), and writes nothing for sources named "kaputt*".
QString writeConverter(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("umwandler.sh"));
    test::writeFile(path, "#!/bin/sh\n"
                          "if [ -n \"$GATE\" ]; then\n"
                          "  while [ ! -e \"$GATE\" ]; do sleep 0.02; done\n"
                          "fi\n"
                          "case \"$(basename \"$1\")\" in kaputt*) exit 1 ;; esac\n"
                          "case \"$2\" in /resample=\\(*\\)) ;; *) exit 2 ;; esac\n"
                          "[ $# -eq 3 ] || exit 3\n"
                          "cp \"$1\" \"${3#/convert=}\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ExternalConverter, RunsWithoutShellAndWaitsForItsOutputs)
{
    QTemporaryDir dir;
    ExternalConverter converter(writeConverter(dir));
    // Names that a shell would split or run are plain file names here.
    const QStringList names = {QStringLiteral("Strand 1.jpg"), QStringLiteral("a;touch boese.jpg"),
                               QStringLiteral("$(touch boese2).jpg"), QStringLiteral("kaputt.jpg")};
    QStringList outputs;
    for (const QString &name : names) {
        const QString source = dir.filePath(name);
        ASSERT_TRUE(test::writeFile(source, "bild"));
        outputs << dir.filePath(QStringLiteral("tn_") + name);
        QString error;
        ASSERT_TRUE(converter.start(
            {source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + outputs.last()},
            outputs.last(), &error))
            << error.toStdString();
    }
    ASSERT_TRUE(converter.waitForAll(30000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::readFile(outputs[i]), QByteArray("bild")) << outputs[i].toStdString();
    EXPECT_EQ(converter.missingOutputs(), QStringList{outputs[3]});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("boese.jpg"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("boese2")));
}

TEST(ExternalConverter, WaitEndsAtItsTimeLimit)
{
    QTemporaryDir dir;
    const QString gate = dir.filePath(QStringLiteral("weiter"));
    ExternalConverter converter(writeConverter(dir));
    const QString source = dir.filePath(QStringLiteral("bild.jpg"));
    ASSERT_TRUE(test::writeFile(source, "bild"));
    const QString out = dir.filePath(QStringLiteral("tn_bild.jpg"));
    qputenv("GATE", gate.toLocal8Bit()); // the started program inherits it and waits for the gate
    const bool started =
        converter.start({source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + out}, out);
    qunsetenv("GATE");
    ASSERT_TRUE(started);

    EXPECT_FALSE(converter.waitForAll(50));
    EXPECT_EQ(converter.missingOutputs(), QStringList{out});
    ASSERT_TRUE(test::writeFile(gate, ""));
    EXPECT_TRUE(converter.waitForAll(30000));
    EXPECT_TRUE(converter.missingOutputs().isEmpty());
}

TEST(ExternalConverter, StartFailureGivesAReason)
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("text.sh"));
    ASSERT_TRUE(test::writeFile(notExecutable, "#!/bin/sh\n"));
    QFile::setPermissions(notExecutable, QFile::ReadOwner | QFile::WriteOwner);
    const struct {
        QString program;
        const char *reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt")), "nicht gefunden"},
        {notExecutable, "nicht ausführbar"},
        {dir.path(), "nicht gefunden"},
        {QString(), "kein Programm"},
    };
    for (const auto &c : cases) {
        ExternalConverter converter(c.program);
        QString error;
        EXPECT_FALSE(
            converter.start({QStringLiteral("a.jpg")}, dir.filePath(QStringLiteral("a.jpg.jpg")), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(converter.missingOutputs().isEmpty()); // nothing started, nothing expected
        EXPECT_TRUE(converter.waitForAll(0));
    }
}

} // namespace
} // namespace vtm
