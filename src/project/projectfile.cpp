// SPDX-License-Identifier: GPL-3.0-or-later
#include "projectfile.h"

#include "inifile.h"
#include "numbertext.h"
#include "placing.h"
#include "project/version.h"
#include "projecthome.h"
#include "settingkeys.h"
#include "textdecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <limits>

namespace vtm {

namespace {

const QString kPlaceholder = QStringLiteral("$APPPATH");
const QString kPictures = QStringLiteral("GfxFiles");
const QString kLastProjectFile = QStringLiteral("defaultprj.dat");

// A Count up to this is believed even without keys behind it; a larger one (a damaged file) is
// cut to the last picture that has a key, so that a stray number cannot make millions of entries.
constexpr int kTrustedCount = 100000;

QString besideProgram(const QString &programFolder)
{
    return programFolder + QStringLiteral("/vtmini");
}

bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The number at the start of a text, its fraction cut; 0 when there is none or it is negative.
int leadingCount(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        value = qMin<qint64>(value * 10 + (t[i].unicode() - u'0'), std::numeric_limits<int>::max());
    return negative ? 0 : int(value);
}

// The highest n of the keys FilePath n, FileName n, FileTitle n and FileDesc n.
int highestPictureNumber(const IniFile &ini)
{
    static const QString prefixes[] = {QStringLiteral("FilePath"), QStringLiteral("FileName"),
                                       QStringLiteral("FileTitle"), QStringLiteral("FileDesc")};
    int highest = 0;
    for (const QString &key : ini.keys(kPictures)) {
        for (const QString &prefix : prefixes) {
            if (!key.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QStringView digits = QStringView(key).sliced(prefix.size());
            const std::optional<int> n = wholeNumber(digits);
            if (n && *n > highest && !digits.startsWith(QLatin1Char('+')))
                highest = *n;
        }
    }
    return highest;
}

// Reads a project file whole. A file that holds text but none of the project's sections (a
// picture, a document, anything picked by mistake) is refused: loading it would show an empty
// project, and saving it would write over what it holds.
bool readProjectIni(IniFile &ini, const QString &path, QString *errorText)
{
    if (!ini.load(path, errorText))
        return false;
    static const QString known[] = {kPictures, QStringLiteral("Settings"), QStringLiteral("FTP"),
                                    QStringLiteral("JavaScript")};
    for (const QString &section : known) {
        if (ini.sections().contains(section, Qt::CaseInsensitive))
            return true;
    }
    if (ini.toBytes().trimmed().isEmpty())
        return true;
    if (errorText)
        *errorText = QStringLiteral("Die Datei \"%1\" ist keine Vignettarium-Projektdatei.").arg(path);
    ini.parse(QByteArray());
    return false;
}

} // namespace

QString defaultProjectPath(const QString &programFolder)
{
    return besideProgram(programFolder) + QStringLiteral("/Standard.vtmini");
}

QString vtminiFolder(const QString &programFolder)
{
    const QString beside = besideProgram(programFolder);
    const QFileInfo info(beside);
    const bool writable =
        info.exists() ? info.isDir() && info.isWritable()
                      : QFileInfo(programFolder.isEmpty() ? QStringLiteral("/") : programFolder).isWritable();
    if (writable)
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return beside;
    const QString folder = data + QStringLiteral("/vtmini");
    QDir().mkpath(folder);
    return folder;
}

QString readLastProject(const QString &programFolder)
{
    QString file = vtminiFolder(programFolder) + QLatin1Char('/') + kLastProjectFile;
    if (!QFileInfo(file).isFile())
        file = besideProgram(programFolder) + QLatin1Char('/') + kLastProjectFile;
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    // One line is all we need; a damaged, huge file must not be read whole.
    QString text = decodeFileText(f.read(64 * 1024));
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0)
        text.truncate(end);
    if (!text.startsWith(kPlaceholder))
        return text;
    // Only a leading placeholder stands for the program folder; a file written on the old
    // platform has backslashes after it.
    QString rest = text.mid(kPlaceholder.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return programFolder + rest;
}

bool writeLastProject(const QString &projectFile, const QString &programFolder)
{
    QString line = projectFile;
    // The program folder only counts as a whole leading part of the path: a sibling folder
    // "<program folder>2" must keep its own name after a move.
    if (!programFolder.isEmpty() && line.startsWith(programFolder) &&
        (line.size() == programFolder.size() || isPathSeparator(line.at(programFolder.size()))))
        line = kPlaceholder + line.mid(programFolder.size());
    const QString folder = vtminiFolder(programFolder);
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(folder + QLatin1Char('/') + kLastProjectFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((line + QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}

QString resolveProjectToLoad(const QString &requested, const QString &programFolder)
{
    // A relative path on the command line is taken from the current folder.
    QString path = requested.isEmpty() ? requested : QFileInfo(requested).absoluteFilePath();
    if (path.isEmpty())
        path = readLastProject(programFolder);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = defaultProjectPath(programFolder);
    return path;
}

QString encodeDescription(const QString &description)
{
    QString s = description;
    const QString mark = QStringLiteral("!NEWLINE!");
    // Any form of line break is kept, not only the CR LF pairs the list editor makes.
    s.replace(QStringLiteral("\r\n"), mark);
    s.replace(QLatin1Char('\r'), mark);
    s.replace(QLatin1Char('\n'), mark);
    return s;
}

QString decodeDescription(const QString &stored)
{
    QString s = stored;
    return s.replace(QStringLiteral("!NEWLINE!"), QStringLiteral("\r\n"));
}

QString expandPicturesFolder(const QString &path, const QString &picturesFolder)
{
    static const QString placeholder = QStringLiteral("$PICTURES");
    if (!path.startsWith(placeholder))
        return path;
    const QString rest = path.mid(placeholder.size());
    if (!rest.isEmpty() && !isPathSeparator(rest.front()))
        return path;
    return picturesFolder + rest;
}

QString userPicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

namespace {

// "$PICTURES/..." in the user's pictures folder. The first gallery of a new user should not fail
// on a folder nobody made yet.
QString madePicturesFolder(const QString &stored)
{
    const QString pictures = userPicturesFolder();
    const QString expanded = expandPicturesFolder(stored, pictures);
    if (expanded != stored && QFileInfo(pictures).isDir())
        QDir().mkpath(expanded);
    return expanded;
}

} // namespace

ProjectSettings readProjectSettings(const IniFile &ini, const QString &programFolder,
                                    const QString &previousTemplate)
{
    ProjectSettings s = defaultSettings(programFolder, previousTemplate);
    for (const SettingKey &key : settingKeys()) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        if (ini.contains(section, name))
            applyStoredText(s, key, ini.value(section, name));
    }
    if (!designExists(programFolder, s.cboPattern))
        s.cboPattern = previousTemplate;
    if (s.SaveDir.startsWith(QLatin1Char('$')))
        s.SaveDir = madePicturesFolder(s.SaveDir);
    return s;
}

QString newProjectTargetFolder()
{
    return madePicturesFolder(QStringLiteral("$PICTURES/Vignettarium"));
}

ProjectSettings newProjectSettings(const QString &programFolder, const QString &previousTemplate)
{
    ProjectSettings s = defaultSettings(programFolder, previousTemplate);
    s.chkRemoveGPS = 1;
    s.SaveDir = newProjectTargetFolder();
    return s;
}

QList<PictureEntry> readPictureList(const IniFile &ini)
{
    int count = leadingCount(ini.value(kPictures, QStringLiteral("Count")));
    if (count > kTrustedCount)
        count = qMin(count, highestPictureNumber(ini));
    QList<PictureEntry> pictures;
    pictures.reserve(count);
    for (int n = 1; n <= count; ++n) {
        const QString number = QString::number(n);
        PictureEntry e;
        e.FilePath = ini.value(kPictures, QStringLiteral("FilePath") + number);
        e.FileName = ini.value(kPictures, QStringLiteral("FileName") + number);
        e.FileTitle = ini.value(kPictures, QStringLiteral("FileTitle") + number);
        e.FileDesc = decodeDescription(ini.value(kPictures, QStringLiteral("FileDesc") + number));
        pictures.append(std::move(e));
    }
    return pictures;
}

void writePictureList(IniFile &ini, const QList<PictureEntry> &pictures)
{
    ini.clearSection(kPictures);
    ini.setValue(kPictures, QStringLiteral("Count"), QString::number(pictures.size()));
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString number = QString::number(i + 1);
        const PictureEntry &e = pictures.at(i);
        ini.setValue(kPictures, QStringLiteral("FilePath") + number, e.FilePath);
        ini.setValue(kPictures, QStringLiteral("FileName") + number, e.FileName);
        ini.setValue(kPictures, QStringLiteral("FileTitle") + number, e.FileTitle);
        ini.setValue(kPictures, QStringLiteral("FileDesc") + number, encodeDescription(e.FileDesc));
    }
}

void writeProjectSettings(IniFile &ini, const ProjectSettings &settings)
{
    ProjectSettings withoutPassword = settings;
    withoutPassword.Pass.clear();
    const ProjectSettings fresh;
    for (const SettingKey &key : settingKeys()) {
        const QString section = QLatin1String(key.section);
        const QString name = QLatin1String(key.key);
        const QString value = storedText(withoutPassword, key);
        if (key.newer && value == storedText(fresh, key) && !ini.contains(section, name))
            continue;
        ini.setValue(section, name, value);
    }
}

Project loadProjectFile(const QString &path, const QString &programFolder, const QString &previousTemplate,
                        QString *errorText)
{
    Project project;
    project.ProjectFile = path;
    IniFile ini;
    if (!readProjectIni(ini, path, errorText)) {
        project.Settings = defaultSettings(programFolder, previousTemplate);
        return project;
    }
    project.Settings = readProjectSettings(ini, programFolder, previousTemplate);
    project.Pictures = readPictureList(ini);
    return project;
}

Project loadProject(const QString &requested, const QString &programFolder, const QString &previousTemplate,
                    QString *errorText)
{
    const QString path = resolveProjectToLoad(requested, programFolder);
    writeLastProject(path, programFolder);
    return loadProjectFile(path, programFolder, previousTemplate, errorText);
}

bool saveProject(const Project &project, const QString &programFolder, QString *errorText,
                 SettingsDuringRun duringRun, const PasswordKeeper &keeper)
{
    const QString &path = project.ProjectFile;
    if (path.trimmed().isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("Das Projekt hat noch keine Projektdatei.");
        return false;
    }
    IniFile ini;
    QString readError;
    if (!readProjectIni(ini, path, &readError)) {
        // Writing over a file we could not read would lose the keys we do not know.
        if (errorText)
            *errorText =
                QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden, weil sie sich nicht "
                               "lesen lässt. %2")
                    .arg(path, readError);
        return false;
    }
    writePictureList(ini, project.Pictures);
    const bool withSettings =
        project.LoadingFinished && (!project.GenerationRunning || duringRun == SettingsDuringRun::Write);
    if (withSettings) {
        if (!project.Settings.Pass.isEmpty() && keeper)
            keeper(project.Settings);
        writeProjectSettings(ini, project.Settings);
    }
    if (!ini.save(path, errorText))
        return false;
    if (withSettings)
        writeLastProject(path, programFolder);
    return true;
}

QString projectWindowTitle(const QString &projectFile, const QString &programFolder)
{
    const bool unnamed =
        projectFile.isEmpty() || (!programFolder.isEmpty() && isShippedProject(projectFile, programFolder));
    return QString::fromUtf8(kProductName) + QStringLiteral(" - ") +
           (unnamed ? QStringLiteral("Neues Projekt") : projectFile);
}

} // namespace vtm
