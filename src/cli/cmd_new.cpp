// SPDX-License-Identifier: GPL-3.0-or-later
// `new` and `add`: a project from pictures on the command line, for batch work without the window.
#include "cliutil.h"
#include "commands.h"
#include "generator/clipsource.h"
#include "imaging/folderscan.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"
#include "imaging/picturecaptions.h"
#include "imaging/picturetypes.h"
#include "project/inifile.h"
#include "project/placing.h"
#include "project/programfolder.h"
#include "project/projectfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace vtm::cli {

namespace {

// The help text for `new`; `parse` passes it to `parseCommandLine` and to `printUsageError`, so
// the usage line shown on an error is this one.
const CommandHelp kNewHelp{
    "new PROJEKT ORDNER|BILD... [--sort date|name] [--captions] [--design NAME] [--save-dir DIR]\n"
    "    [--formats none|avif|webp|avif,webp] [--screen-copies on|off]",
    "Schreibt ein neues Projekt mit den Einstellungen des mitgelieferten Standardprojekts und den\n"
    "genannten Bildern (aus einem Ordner: seine Bilder nach Namen, ohne Unterordner).\n"
    "Nicht lesbare Dateien werden genannt und übersprungen. Die Galerie entsteht im Ordner\n"
    "neben dem Projekt, der wie das Projekt heißt (g/ für g.vtmini).",
    "  --sort date     nach Aufnahmedatum ordnen; Bilder ohne Datum folgen am Ende\n"
    "  --sort name     nach Dateinamen ordnen (Zahlen nach ihrem Wert: 2 vor 10)\n"
    "  --captions      Titel und Zusatz aus den Metadaten der Bilder (EXIF, IPTC, XMP)\n"
    "  --design NAME   eine mitgelieferte Designvorlage, z. B. Standard oder Papier\n"
    "  --save-dir DIR  die Galerie in DIR erstellen\n"
    "  --formats F     zusätzliche Bildformate neben jedem JPEG: none, avif (Vorgabe), webp\n"
    "                  oder avif,webp\n"
    "  --screen-copies on|off\n"
    "                  konvertierte Kopien auch 1,5- und 2,5-mal so gross, für grosse\n"
    "                  Bildschirme (Vorgabe: on)\n",
    "",
};

// Lists only `--captions`, because `parse` with `full` false registers no other option for `add`.
const CommandHelp kAddHelp{
    "add PROJEKT ORDNER|BILD... [--captions]",
    "Hängt Bilder an die Bildliste eines Projekts an; alles andere im Projekt bleibt, wie es\n"
    "ist. Nicht lesbare Dateien werden genannt und übersprungen.",
    "  --captions      Titel und Zusatz aus den Metadaten der Bilder (EXIF, IPTC, XMP)\n",
    "",
};

// Filled by `parse`. `sort`, `design`, `saveDir`, `extraFormats` and `screenCopies` are only set
// when `full` is true (the `new` command); `add` leaves them at their defaults.
struct Options {
    QString project;
    QStringList sources;
    QString sort;
    QString design;
    QString saveDir;
    // An index into `kExtraFormatNames`, so "webp" is stored as 2; `runNew` copies it into the
    // settings only when it is 0 or more.
    int extraFormats = -1; // -1: the default project's
    // 1 for on and 0 for off; the default project's value is kept while it stays -1.
    int screenCopies = -1; // -1: the default project's
    bool captions = false;
};

// The values of --formats in the order of the setting's options.
const QStringList kExtraFormatNames = {QStringLiteral("none"), QStringLiteral("avif"), QStringLiteral("webp"),
                                       QStringLiteral("avif,webp")};

// The exit code when the call is answered or wrong; empty when `o` holds a call to run.
std::optional<int> parse(const QStringList &args, bool full, Options &o, const CommandHelp &help)
{
    QCommandLineParser parser;
    const QCommandLineOption captions(QStringLiteral("captions"));
    const QCommandLineOption sort(QStringLiteral("sort"), {}, QStringLiteral("date|name"));
    const QCommandLineOption design(QStringLiteral("design"), {}, QStringLiteral("NAME"));
    const QCommandLineOption saveDir(QStringLiteral("save-dir"), {}, QStringLiteral("DIR"));
    const QCommandLineOption formats(QStringLiteral("formats"), {}, QStringLiteral("F"));
    const QCommandLineOption screenCopies(QStringLiteral("screen-copies"), {}, QStringLiteral("on|off"));
    parser.addOption(captions);
    // The other five options are only registered for `new`, so `add` parses with `--captions`
    // alone.
    if (full)
        parser.addOptions({sort, design, saveDir, formats, screenCopies});
    // A value here means `parseCommandLine` has already answered the call, and its exit code is
    // passed up unchanged.
    if (const std::optional<int> answered = parseCommandLine(parser, args, help))
        return answered;
    o.captions = parser.isSet(captions);
    if (full) {
        o.sort = parser.value(sort);
        o.design = parser.value(design);
        o.saveDir = parser.value(saveDir);
        // The value is only checked when the option was given; an absent `--sort` leaves `o.sort`
        // empty, and `runNew` then keeps the order of the arguments.
        if (parser.isSet(sort) && o.sort != QLatin1String("date") && o.sort != QLatin1String("name")) {
            printError(QStringLiteral("--sort kennt nur date und name, nicht \"%1\".").arg(o.sort));
            return ExitUsage;
        }
        if (parser.isSet(formats)) {
            // Lowercased, so "AVIF" also matches. "webp,avif" is mapped to "avif,webp", so both
            // orders give index 3. Any other name gives -1 from `indexOf` and is rejected.
            const QString name = parser.value(formats).toLower();
            o.extraFormats = int(kExtraFormatNames.indexOf(
                name == QLatin1String("webp,avif") ? QStringLiteral("avif,webp") : name));
            if (o.extraFormats < 0) {
                printError(QStringLiteral("--formats kennt nur none, avif, webp und avif,webp, nicht \"%1\".")
                               .arg(parser.value(formats)));
                return ExitUsage;
            }
        }
        if (parser.isSet(screenCopies)) {
            const QString value = parser.value(screenCopies).toLower();
            // For example "ON" becomes "on" and gives 1, while "yes" gives -1 and ends in
            // ExitUsage.
            o.screenCopies = value == QLatin1String("on") ? 1 : value == QLatin1String("off") ? 0 : -1;
            if (o.screenCopies < 0) {
                printError(QStringLiteral("--screen-copies kennt nur on und off, nicht \"%1\".")
                               .arg(parser.value(screenCopies)));
                return ExitUsage;
            }
        }
    }
    const QStringList positional = parser.positionalArguments();
    // The project and at least one picture or folder are needed, and an empty project argument is
    // refused.
    if (positional.size() < 2 || positional.first().isEmpty()) {
        printUsageError(help);
        return ExitUsage;
    }
    // Made absolute here because `runNew` builds the default gallery folder from this path's
    // folder and base name.
    o.project = QFileInfo(positional.first()).absoluteFilePath();
    o.sources = positional.mid(1);
    return std::nullopt;
}

// `skipped` counts the unreadable files, and `outcome` turns a non-zero count into ExitPartial.
struct Gathered {
    QList<PictureEntry> entries;
    int skipped = 0;
};

// Each argument made absolute; a folder gives its pictures by name. Unreadable files are named.
Gathered gather(const QStringList &sources)
{
    Gathered g;
    // Each file is checked with `readableSource`. A failure prints the reason, counts the file as
    // skipped, and adds no entry.
    const auto take = [&](const QFileInfo &file) {
        QString error;
        if (!readableSource(file.absoluteFilePath(), &error)) {
            printError(error + QStringLiteral(" Sie wird übersprungen."));
            ++g.skipped;
            return;
        }
        g.entries.append({file.absolutePath(), file.fileName(), file.fileName(), QString()});
    };
    for (const QString &source : sources) {
        // Resolved against the current directory before `isDir`, so relative arguments work.
        const QFileInfo info(QFileInfo(source).absoluteFilePath());
        if (!info.isDir()) {
            // Anything that is not a folder goes to `take`, including paths that do not exist;
            // `readableSource` then reports them and they count as skipped.
            take(info);
            continue;
        }
        // The same scan as a folder dropped on the window's list.
        const QStringList pictures = folderPictures(info.absoluteFilePath());
        for (const QString &picture : pictures)
            take(QFileInfo(picture));
        // An empty folder is reported but not counted in `skipped`, so on its own it does not
        // change the exit code.
        if (pictures.isEmpty())
            printError(
                QStringLiteral("Der Ordner \"%1\" enthält keine Bilder.").arg(info.absoluteFilePath()));
    }
    return g;
}

// Reads the metadata once for captions and dates; damaged metadata is named and left out.
QList<QDateTime> applyMetadata(QList<PictureEntry> &entries, bool captions, bool dates)
{
    // When `dates` is set, the list holds exactly one value per entry, in the same order.
    // Otherwise it stays empty.
    QList<QDateTime> captured;
    if (!captions && !dates)
        return captured;
    for (PictureEntry &entry : entries) {
        QString error;
        const std::optional<PictureMetadata> m = readSourceMetadata(entry.fullPath(), &error);
        // The error is printed whether or not metadata came back, and the entry stays in the list
        // either way.
        if (!error.isEmpty())
            printError(error);
        if (m && captions)
            takeCaptionsFromMetadata(entry, *m);
        // An invalid QDateTime stands in for missing metadata so that `captured[i]` still matches
        // `entries[i]`, which `sortEntries` depends on.
        if (dates)
            captured << (m ? m->captured : QDateTime());
    }
    return captured;
}

void sortEntries(QList<PictureEntry> &entries, const QString &sort, const QList<QDateTime> &dates)
{
    // Both helpers return a permutation of indexes; for example the order {2, 0, 1} puts the third
    // entry first. `dates` is only read for "date", where it must be parallel to `entries`.
    const QList<int> order = sort == QLatin1String("date") ? captureDateOrder(dates) : fileNameOrder(entries);
    QList<PictureEntry> sorted;
    for (int i : order)
        sorted << entries[i];
    entries = sorted;
}

// The picture list, and with `settings` the settings too; other keys in the file stay.
bool write(const QString &path, const QList<PictureEntry> &pictures, const ProjectSettings *settings)
{
    // The existing file is loaded first so that keys this function does not write are kept when it
    // is saved again.
    IniFile ini;
    QString error;
    if (!ini.load(path, &error)) {
        printError(error);
        return false;
    }
    writePictureList(ini, pictures);
    // `runAdd` passes null, so only the picture list is rewritten.
    if (settings)
        writeProjectSettings(ini, *settings);
    if (!ini.save(path, &error)) {
        printError(error);
        return false;
    }
    return true;
}

int outcome(const Gathered &g)
{
    // The project was written in both cases; ExitPartial only says that some named files were left
    // out.
    return g.skipped == 0 ? ExitOk : ExitPartial;
}

} // namespace

int runNew(const QStringList &args)
{
    Options o;
    if (const std::optional<int> answered = parse(args, true, o, kNewHelp))
        return *answered;
    // An existing project file is never overwritten; the message points to `add` instead.
    if (QFileInfo::exists(o.project)) {
        printError(QStringLiteral("Die Projektdatei \"%1\" gibt es schon; neue Bilder hängt "
                                  "\"vignettarium-cli add\" an.")
                       .arg(o.project));
        return ExitUsage;
    }
    const QString program = programFolder();
    // The design is checked before any picture is read, so a wrong name fails at once.
    if (!o.design.isEmpty() && !designExists(program, o.design)) {
        printError(QStringLiteral("Die Designvorlage \"%1\" gibt es nicht.").arg(o.design));
        return ExitUsage;
    }
    Gathered g = gather(o.sources);
    // Reached when every file was unreadable or every folder was empty; no project file and no
    // gallery folder are created.
    if (g.entries.isEmpty()) {
        printError(QStringLiteral("Keines der genannten Bilder lässt sich lesen; es wurde kein Projekt "
                                  "geschrieben."));
        return ExitUsage;
    }
    // Capture dates are only read when sorting by date. One metadata read per picture serves both
    // captions and dates.
    const QList<QDateTime> dates = applyMetadata(g.entries, o.captions, o.sort == QLatin1String("date"));
    if (!o.sort.isEmpty())
        sortEntries(g.entries, o.sort, dates);

    // Without the shipped default project, a new project of the window.
    const QString standard = defaultProjectPath(program);
    // The shipped default project gives the base settings when it exists, and `newProjectSettings`
    // gives them otherwise.
    ProjectSettings settings = QFileInfo::exists(standard) ? loadProjectFile(standard, program).Settings
                                                           : newProjectSettings(program);
    if (!o.design.isEmpty()) {
        // Both fields are set together only when `--design` was given; otherwise the base
        // settings' choice stays.
        settings.optPattern = 0;
        settings.cboPattern = o.design;
    }
    if (o.extraFormats >= 0)
        settings.optExtraFormats = o.extraFormats;
    if (o.screenCopies >= 0)
        settings.chkScreenCopies = o.screenCopies;
    const QFileInfo project(o.project);
    // By default the gallery folder sits beside the project and takes its name. `/x/g.vtmini`
    // gives `/x/g`, and `completeBaseName` drops only the last suffix, so `a.b.vtmini` gives
    // `a.b`.
    settings.SaveDir = o.saveDir.isEmpty()
                           ? project.absolutePath() + QLatin1Char('/') + project.completeBaseName()
                           : QFileInfo(o.saveDir).absoluteFilePath();
    // The folder is created before the project is written, so a failure here leaves no project
    // file behind.
    if (!QDir().mkpath(settings.SaveDir)) {
        printError(
            QStringLiteral("Das Zielverzeichnis \"%1\" lässt sich nicht anlegen.").arg(settings.SaveDir));
        return ExitUsage;
    }
    if (!write(o.project, g.entries, &settings))
        return ExitUsage;
    return outcome(g);
}

int runAdd(const QStringList &args)
{
    Options o;
    if (const std::optional<int> answered = parse(args, false, o, kAddHelp))
        return *answered;
    // The project must already exist; if it cannot be loaded the command stops with ExitUsage.
    std::optional<Project> project = loadProjectArgument(o.project);
    if (!project)
        return ExitUsage;
    Gathered g = gather(o.sources);
    if (g.entries.isEmpty()) {
        printError(
            QStringLiteral("Keines der genannten Bilder lässt sich lesen; das Projekt bleibt, wie es war."));
        return ExitUsage;
    }
    // Only captions are wanted, so no dates are collected and the returned list is ignored.
    applyMetadata(g.entries, o.captions, false);
    // The new pictures follow the existing ones in argument order, and the settings in the file
    // are left as they are.
    if (!write(o.project, project->Pictures + g.entries, nullptr))
        return ExitUsage;
    return outcome(g);
}

} // namespace vtm::cli
