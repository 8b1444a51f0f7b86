// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a project file: read in memory, read as a project from a file, written back.
#include "fuzzsupport.h"
#include "project/inifile.h"
#include "project/projectfile.h"

#include <QFile>

#include <cstdlib>

namespace {

// Every section and key with its value, as the reader sees them.
QStringList contentOf(const vtm::IniFile &ini)
{
    QStringList out;
    for (const QString &section : ini.sections()) {
        out << QLatin1Char('[') + section + QLatin1Char(']');
        for (const QString &key : ini.keys(section))
            out << key + QLatin1Char('=') + ini.value(section, key);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vtm;
    const QByteArray bytes = fuzz::bytesOf(data, size);

    IniFile ini;
    ini.parse(bytes);
    const QStringList before = contentOf(ini);

    // Written and read again, the file says the same, and writing it once more changes nothing.
    const QByteArray written = ini.toBytes();
    IniFile again;
    again.parse(written);
    if (contentOf(again) != before)
        std::abort();
    if (again.toBytes() != written)
        std::abort();

    // A value set is read back as set (one line, blanks at the ends kept through quoting).
    if (!before.isEmpty()) {
        const QString section = ini.sections().value(0);
        const QString value = QString::fromUtf8(bytes.left(40))
                                  .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                  .replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!section.trimmed().isEmpty()) {
            ini.setValue(section, QStringLiteral("FuzzKey"), value);
            IniFile reread;
            reread.parse(ini.toBytes());
            if (reread.value(section, QStringLiteral("FuzzKey")) !=
                ini.value(section, QStringLiteral("FuzzKey")))
                std::abort();
        }
    }

    // The same bytes as a project file on disk: loaded, then saved beside it.
    const QString program = fuzz::scratch().path();
    const QString path = fuzz::scratch().filePath(QStringLiteral("fuzz.vtmini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    QString error;
    Project project = loadProjectFile(path, program, QString(), &error);
    // A few bytes may claim up to 100000 pictures, and the list is then taken as told; saving such
    // lists is the killed-save test's and the benchmark's business, not worth seconds per input here.
    if (project.Pictures.size() > 100)
        return 0;
    project.ProjectFile = fuzz::scratch().filePath(QStringLiteral("saved.vtmini"));
    QFile::remove(project.ProjectFile);
    if (!saveProject(project, program, &error))
        std::abort();
    // What was saved loads to the same pictures.
    const Project reloaded = loadProjectFile(project.ProjectFile, program, QString(), &error);
    if (reloaded.Pictures.size() != project.Pictures.size())
        std::abort();
    return 0;
}
