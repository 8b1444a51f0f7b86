// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/filestamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace vtm {

// What a run knows about the picture files it made: for each output, the recipe it was made
// by (its source and the settings that shape it) and the output's own stamp. A later run keeps
// an output only when all of it still holds. It lies in the target folder as one hidden file
// that is written whole or not at all; a file that is damaged, of another format or made for
// another folder counts as empty, so that the worst it can cost is a full run.
class GalleryManifest {
public:
    // How one output came about; equal recipes give equal bytes.
    struct Recipe {
        QString source;        // full path of the source picture
        FileStamp sourceStamp; // taken before the source was read
        QByteArray shaping;    // converter, sizes, qualities, imaging version
        bool operator==(const Recipe &) const = default;
    };

    static QString fileName() { return QStringLiteral(".vignettarium-manifest"); }

    // The manifest of the gallery in `saveDir`; empty when there is none or it cannot be trusted.
    static GalleryManifest load(const QString &saveDir);
    explicit GalleryManifest(QString saveDir = {});

    // True when `output` exists exactly as a run left it that made it from `source`, unchanged
    // since, with the same `shaping`.
    bool upToDate(const QString &output, const QString &source, const QByteArray &shaping) const;
    // Notes an output made just now by `recipe`; an output that cannot be stamped is forgotten.
    // `made`: the stamp the file was given where it was written, before it was moved into place;
    // kept while its size and time still match, so that a new file is not read a second time.
    void record(const QString &output, const Recipe &recipe, const std::optional<FileStamp> &made = {});
    // Stamps again an output found up to date, so that a later check need not read it.
    void confirm(const QString &output);
    void forget(const QString &output);

    // True when the manifest differs from the file it was read from.
    bool changed() const { return m_changed; }
    // Writes the manifest beside the gallery in one step; outputs that are gone are left out.
    bool save(QString *error = nullptr) const;

private:
    struct Entry {
        Recipe recipe;
        FileStamp output;
    };
    QString relative(const QString &output) const;

    QString m_saveDir;
    QHash<QString, Entry> m_entries; // by path relative to the target folder
    bool m_changed = true;           // false only as read
};

} // namespace vtm
