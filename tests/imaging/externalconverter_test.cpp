// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/externalconverter.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// A small converter of our own: copies the source to the /convert= target once the file named
// in $GATE exists (when GATE is set), and writes nothing for sources named "kaputt*".
QString writeConverter(const QTemporaryDir &dir)
{
    // The script waits while the file named in GATE does not exist; fails with 1 for names
    // starting "kaputt", with 2 unless the second argument has the /resample=( … ) form and with 3
    // unless there are exactly three arguments; then copies the source to the path after
    // /convert=.
    const QString path = dir.filePath(QStringLiteral("umwandler.sh"));
    test::writeFile(path, "#!/bin/sh\n"
                          "if [ -n \"$GATE\" ]; then\n"
                          "  while [ ! -e \"$GATE\" ]; do sleep 0.02; done\n"
                          "fi\n"
                          "case \"$(basename \"$1\")\" in kaputt*) exit 1 ;; esac\n"
                          "case \"$2\" in /resample=\\(*\\)) ;; *) exit 2 ;; esac\n"
                          "[ $# -eq 3 ] || exit 3\n"
                          "cp \"$1\" \"${3#/convert=}\"\n");
    // Only the owner may read, write and run the script.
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
        // start takes the argument list and the output file it should later look for.
        ASSERT_TRUE(converter.start(
            {source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + outputs.last()},
            outputs.last(), &error))
            << error.toStdString();
    }
    ASSERT_TRUE(converter.waitForAll(30000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::readFile(outputs[i]), QByteArray("bild")) << outputs[i].toStdString();
    // The "kaputt" source makes the script exit without copying, so only its output is reported
    // missing.
    EXPECT_EQ(converter.missingOutputs(), QStringList{outputs[3]});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("boese.jpg"))));
    // A command substitution would have created this file in the working directory, so it is
    // checked there instead of in the temporary folder.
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
    // GATE is set only around start, so the started program inherits it and later tests run
    // without it.
    qputenv("GATE", gate.toLocal8Bit()); // the started program inherits it and waits for the gate
    const bool started =
        converter.start({source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + out}, out);
    qunsetenv("GATE");
    ASSERT_TRUE(started);

    // 50 ms is too short, since the script is still waiting for the gate; the output still counts
    // as missing.
    EXPECT_FALSE(converter.waitForAll(50));
    EXPECT_EQ(converter.missingOutputs(), QStringList{out});
    // Creating the gate file lets the script go on to copy the source.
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
        // A failed start registers no output, so nothing is missing and even a zero wait succeeds.
        EXPECT_TRUE(converter.missingOutputs().isEmpty()); // nothing started, nothing expected
        EXPECT_TRUE(converter.waitForAll(0));
    }
}

} // namespace
} // namespace vtm
