// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

namespace vtm {

// An INI file held in memory: read once, edited, written once.
//
// Section and key names compare without regard to case; blanks around names and values do not
// count; where a section or a key appears twice, the first one is read and written. A value in
// matching single or double quotes reads without them, and a value that would lose blanks or
// quotes that way is written in double quotes, so every text reads back as written. A new key
// goes to the end of its section, a new section to the end of the file; comments, blank lines
// and keys nobody asks for stay as they were. Lines before the first section belong to no section.
//
// A file that is not UTF-8 is read as Windows-1252; the file is always written as UTF-8 with
// CR LF line ends.
//
// Look-ups build their index on first use, so even const use belongs to one thread at a time.
class IniFile {
public:
    // Files larger than this are refused rather than read: no project comes near it.
    static constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;

    IniFile();

    // Reads the file at `path`. A missing file reads as an empty one. Returns false, with a
    // German reason in `errorText`, when the file exists but cannot be read; the object is then empty.
    bool load(const QString &path, QString *errorText = nullptr);
    // Reads the text of a file from its bytes.
    void parse(const QByteArray &bytes);

    // The value of `key` in `section`, or `defaultValue` when the section or key is missing or
    // when `section` or `key` holds nothing but blanks. A key with nothing after '=' reads as "".
    QString value(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    // The keys of a section in file order, as spelled in the file.
    QStringList keys(const QString &section) const;
    QStringList sections() const;

    // Sets the key, making the section and the key where missing. Line breaks in `value` become
    // blanks (a value is one line). Names holding nothing but blanks are ignored.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes the section with all its keys, every copy of it; a missing section changes nothing.
    void removeSection(const QString &section);
    // Removes every key and line of the section but keeps its place in the file, so that a
    // rewritten section does not wander; further copies of it go.
    void clearSection(const QString &section);

    // The file's bytes as they would be written.
    QByteArray toBytes() const;
    // Writes the whole file at once: either the new content is in place or the old file is
    // untouched. On failure `errorText` gets a German message that names the file and the reason.
    bool save(const QString &path, QString *errorText = nullptr) const;

    // The file was read as Windows-1252.
    bool readAsWindows1252() const { return m_windows1252; }

private:
    // One line of the file; its text lies in m_text, or in m_owned for lines written by us.
    struct Line {
        qsizetype start = 0;
        int length = 0;
        int owned = -1;
        // Entries "key = value": trimmed ranges relative to the line's start; keyLength 0 otherwise.
        int keyStart = 0;
        int keyLength = 0;
        int valueStart = 0;
        int valueLength = 0;
    };
    struct Section {
        QString name; // as in the file, trimmed
        bool hasHeader = false;
        Line header;
        QList<Line> lines;
        // Folded key hash -> line number; made at the first look-up, since most sections of a
        // damaged file are never asked for.
        mutable QMultiHash<size_t, int> keyIndex;
        mutable bool indexed = false;
    };

    QStringView lineText(const Line &line) const;
    QStringView keyOf(const Line &line) const;
    QStringView valueOf(const Line &line) const;
    const Section *findSection(QStringView name) const;
    int findSectionIndex(QStringView name) const;
    int findLine(const Section &section, QStringView key) const;
    Line ownedLine(const QString &text);
    void rebuildSectionIndex();

    QString m_text;
    QStringList m_owned;
    QList<Section> m_sections;
    QMultiHash<size_t, int> m_sectionIndex; // folded name hash -> section
    bool m_windows1252 = false;
};

// One value of an INI file, read without keeping the file (the follow-up dialog's last choice).
QString readIniValue(const QString &path, const QString &section, const QString &key,
                     const QString &defaultValue = {});

} // namespace vtm
