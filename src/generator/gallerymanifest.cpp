// SPDX-License-Identifier: GPL-3.0-or-later
#include "gallerymanifest.h"

#include "project/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vtm {

namespace {

// The format name and version that load compares against; a file with a different value for either
// is treated as empty.
constexpr auto kFormat = "vignettarium-manifest";
constexpr int kVersion = 1;

// Size and time are written as decimal strings, and stampFromObject reads them back with
// toLongLong. The hash is written as hex only when the stamp has one.
QJsonObject stampObject(const FileStamp &stamp)
{
    QJsonObject o{{"size", QString::number(stamp.size)}, {"mtimeNs", QString::number(stamp.mtimeNs)}};
    if (!stamp.sha256.isEmpty())
        o.insert("sha256", QString::fromLatin1(stamp.sha256.toHex()));
    return o;
}

// Reverses stampObject. It gives nullopt when size or time is missing or not a number, when size
// is negative, or when a sha256 key is present but its hex does not decode to 32 bytes. A stamp
// without the key gets an empty hash.
std::optional<FileStamp> stampFromObject(const QJsonObject &o)
{
    bool sizeOk = false, timeOk = false;
    FileStamp stamp;
    stamp.size = o.value("size").toString().toLongLong(&sizeOk);
    stamp.mtimeNs = o.value("mtimeNs").toString().toLongLong(&timeOk);
    stamp.sha256 = QByteArray::fromHex(o.value("sha256").toString().toLatin1());
    if (!sizeOk || !timeOk || stamp.size < 0 || (o.contains("sha256") && stamp.sha256.size() != 32))
        return std::nullopt;
    return stamp;
}

// The folder identity stored in the file and checked by load. It is the canonical path, with links
// resolved, or the cleaned absolute path when canonicalPath is empty because the folder does not
// exist. A manifest carried to another folder therefore fails the check.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Refreshes `stamp` when the file still has its size and time, so that a hash kept only while
// the time was too recent to trust is dropped once it is not. True when the stamp changed.
bool restamp(FileStamp &stamp, const QString &path)
{
    // A stamp without a hash has nothing to drop.
    if (stamp.sha256.isEmpty())
        return false;
    const std::optional<FileStamp> now = stampFile(path);
    // The file counts as the one stamped only while its size and time are unchanged. A changed
    // file keeps its old stamp. An identical fresh stamp is not a change and triggers no save.
    if (!now || now->size != stamp.size || now->mtimeNs != stamp.mtimeNs || *now == stamp)
        return false;
    stamp = *now;
    return true;
}

} // namespace

GalleryManifest::GalleryManifest(QString saveDir) : m_saveDir(std::move(saveDir)) {}

// An absent or unreadable file gives the empty manifest, whose m_changed stays true, so the run
// writes one.
GalleryManifest GalleryManifest::load(const QString &saveDir)
{
    GalleryManifest manifest(saveDir);
    QFile file(QDir(saveDir).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return manifest;
    // Text that is not a JSON object gives an empty root, which the format check then rejects.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value("format").toString() != QLatin1String(kFormat) ||
        root.value("version").toInt() != kVersion ||
        root.value("folder").toString() != canonicalFolder(saveDir))
        return manifest;
    const QJsonObject outputs = root.value("outputs").toObject();
    QHash<QString, Entry> entries;
    // Entries are gathered in a local hash and moved in only after every one has parsed, so a
    // single damaged entry leaves the manifest empty, not half filled.
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const std::optional<FileStamp> output = stampFromObject(o.value("output").toObject());
        const std::optional<FileStamp> source = stampFromObject(o.value("sourceStamp").toObject());
        const QString sourcePath = o.value("source").toString();
        // The shaping is stored as base64; an empty result is rejected below as unusable.
        const QByteArray shaping = QByteArray::fromBase64(o.value("shaping").toString().toLatin1());
        if (!output || !source || sourcePath.isEmpty() || shaping.isEmpty() || it.key().isEmpty())
            return manifest; // one damaged entry puts every other in doubt
        entries.insert(it.key(), Entry{Recipe{sourcePath, *source, shaping}, *output});
    }
    manifest.m_entries = std::move(entries);
    // As just read, the manifest matches its file, so only record, confirm or forget can make a
    // save necessary.
    manifest.m_changed = false;
    return manifest;
}

// Keys are paths relative to m_saveDir. Every lookup, insert and removal goes through this
// function, so callers must pass paths in the same form each time.
QString GalleryManifest::relative(const QString &output) const
{
    return QDir(m_saveDir).relativeFilePath(output);
}

// All four conditions must hold: the same source path, the same shaping bytes, and both stamps
// still matching their files. An output that was never recorded is not up to date.
bool GalleryManifest::upToDate(const QString &output, const QString &source, const QByteArray &shaping) const
{
    const auto it = m_entries.constFind(relative(output));
    if (it == m_entries.cend())
        return false;
    const Entry &entry = *it;
    return entry.recipe.source == source && entry.recipe.shaping == shaping &&
           stampStillMatches(entry.recipe.sourceStamp, source) && stampStillMatches(entry.output, output);
}

void GalleryManifest::record(const QString &output, const Recipe &recipe,
                             const std::optional<FileStamp> &made)
{
    // The stamp taken at the part file is kept only if the file under its final name still has
    // that size and time. Otherwise the output is stamped afresh, which reads it again.
    const std::optional<FileStamp> stamp = made && sizeAndTimeMatch(*made, output) ? made : stampFile(output);
    // An output that cannot be stamped loses any older entry, so that entry cannot later pass
    // upToDate.
    if (!stamp) {
        forget(output);
        return;
    }
    // Replaces any earlier entry for the same output.
    m_entries.insert(relative(output), Entry{recipe, *stamp});
    m_changed = true;
}

void GalleryManifest::confirm(const QString &outputPath)
{
    const auto it = m_entries.find(relative(outputPath));
    if (it == m_entries.end())
        return;
    // Both stamps are refreshed in separate statements, so each can drop its hash; an `||` here
    // would skip the second.
    const bool output = restamp(it->output, outputPath);
    const bool source = restamp(it->recipe.sourceStamp, it->recipe.source);
    m_changed = m_changed || output || source;
}

void GalleryManifest::forget(const QString &output)
{
    // remove returns the number of entries removed, so forgetting an unknown output leaves
    // m_changed as it was.
    m_changed = m_entries.remove(relative(output)) || m_changed;
}

bool GalleryManifest::save(QString *error) const
{
    QJsonObject outputs;
    const QDir folder(m_saveDir);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const QFileInfo file(folder.filePath(it.key()));
        // Entries whose file is gone or has another size are left out of the file, but they stay
        // in memory.
        if (!file.isFile() || file.size() != it->output.size)
            continue;
        outputs.insert(it.key(), QJsonObject{{"source", it->recipe.source},
                                             {"sourceStamp", stampObject(it->recipe.sourceStamp)},
                                             {"shaping", QString::fromLatin1(it->recipe.shaping.toBase64())},
                                             {"output", stampObject(it->output)}});
    }
    const QJsonObject root{{"format", QLatin1String(kFormat)},
                           {"version", kVersion},
                           {"folder", canonicalFolder(m_saveDir)},
                           {"outputs", outputs}};
    return writeFileAtomically(folder.filePath(fileName()),
                               QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}

} // namespace vtm
