// SPDX-License-Identifier: GPL-3.0-or-later
#include "inifile.h"

#include "atomicfile.h"

#include "textdecode.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vtm {

namespace {

// A multiply-xor hash over case-folded UTF-16 units. ASCII letters are lowered directly and other
// units go through Qt's case folding, so names that differ only in case mostly land in one bucket.
// The hash only narrows the candidates; sameName decides each match.
size_t foldedHash(QStringView s)
{
    size_t h = 1469598103934665603ULL;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        char32_t folded;
        if (u < 0x80)
            folded = (u >= u'A' && u <= u'Z') ? char32_t(u + 32) : char32_t(u);
        else
            folded = QChar::toCaseFolded(char32_t(u));
        h ^= folded;
        h *= 1099511628211ULL;
    }
    return h;
}

// This is the final word on equality after a hash hit, so colliding hashes of different names
// never match.
bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Narrows [begin, end) from both ends past white space. An all-blank range ends with begin == end.
void trimRange(QStringView text, qsizetype &begin, qsizetype &end)
{
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Strips one pair of matching quotes only: "\"x\"" reads as x, "'x\"" stays as it is, and a lone
// quote (size 1) stays too.
QStringView withoutQuotes(QStringView v)
{
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

// Makes a value survive a round trip through classify and withoutQuotes, which trim blanks and
// strip matching quotes. " a" is written as "\" a\"", and "'b'" becomes "\"'b'\"", which reads
// back as 'b'.
QString encodeValue(QString v)
{
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    v.remove(QChar(0)); // never read back either
    if (v.isEmpty())
        return v;
    const bool loseBlanks = v.front().isSpace() || v.back().isSpace();
    const bool loseQuotes = v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
    if (loseBlanks || loseQuotes)
        return QLatin1Char('"') + v + QLatin1Char('"');
    return v;
}

// The header starts with '['. The name runs to the first ']', or to the end if there is none, so
// "[ A ] ; note" gives "A" and "[B" gives "B".
QString sectionNameOf(QStringView trimmedHeader)
{
    QStringView inner = trimmedHeader.sliced(1);
    const qsizetype close = inner.indexOf(QLatin1Char(']'));
    if (close >= 0)
        inner = inner.first(close);
    return inner.trimmed().toString();
}

} // namespace

// Index 0 holds the headerless section for lines before any header. parse appends to
// m_sections.last(), which needs at least one section.
IniFile::IniFile()
{
    m_sections.append(Section{});
}

// Lines read from the file are slices of m_text, while lines made by setValue live in m_owned.
// Editing therefore never shifts the offsets of other lines.
QStringView IniFile::lineText(const Line &line) const
{
    if (line.owned >= 0)
        return QStringView(m_owned.at(line.owned));
    return QStringView(m_text).sliced(line.start, line.length);
}

QStringView IniFile::keyOf(const Line &line) const
{
    return lineText(line).sliced(line.keyStart, line.keyLength);
}

QStringView IniFile::valueOf(const Line &line) const
{
    return lineText(line).sliced(line.valueStart, line.valueLength);
}

// Fills the entry ranges of a line; returns true for a section header.
static bool classify(QStringView text, qsizetype &nameBegin, qsizetype &nameEnd, int &keyStart,
                     int &keyLength, int &valueStart, int &valueLength)
{
    qsizetype b = 0, e = text.size();
    trimRange(text, b, e);
    nameBegin = b;
    nameEnd = e;
    // keyLength 0 marks a line that is no entry; the other range fields are then left as they
    // were.
    keyLength = 0;
    if (b == e)
        return false;
    // A line that starts with '[' is a header whatever follows, even "[a=b".
    if (text[b] == QLatin1Char('['))
        return true;
    // Comments and lines without '=' stay plain lines with keyLength 0 and are written back
    // verbatim.
    if (text[b] == QLatin1Char(';'))
        return false;
    const qsizetype eq = text.sliced(b, e - b).indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    qsizetype kb = b, ke = b + eq;
    trimRange(text, kb, ke);
    // A line such as "= x" has an empty key and is not an entry.
    if (kb == ke)
        return false;
    // Everything after the first '=' is the value, so "a=b=c" gives key a and value "b=c".
    qsizetype vb = b + eq + 1, ve = e;
    trimRange(text, vb, ve);
    keyStart = int(kb);
    keyLength = int(ke - kb);
    valueStart = int(vb);
    valueLength = int(ve - vb);
    return false;
}

// owned is the line's index into m_owned, and start stays 0 because the ranges refer to that owned
// string. The header/entry result of classify is ignored here.
IniFile::Line IniFile::ownedLine(const QString &text)
{
    Line line;
    line.owned = int(m_owned.size());
    m_owned.append(text);
    line.length = int(text.size());
    qsizetype nb = 0, ne = 0;
    classify(text, nb, ne, line.keyStart, line.keyLength, line.valueStart, line.valueLength);
    return line;
}

void IniFile::parse(const QByteArray &bytes)
{
    // The decoder fills m_windows1252 when it reads the bytes.
    m_text = decodeFileText(bytes, &m_windows1252);
    // Old owned lines and sections are dropped first, so parsing on a used object starts from
    // scratch.
    m_owned.clear();
    m_sections.clear();
    m_sections.append(Section{});
    const qsizetype size = m_text.size();
    qsizetype pos = 0;
    // Splits on LF and drops one CR before it. A last line without LF still counts, but text that
    // ends in LF adds no empty line after it. Each header opens a new Section, and other lines
    // join the last one.
    while (pos < size) {
        qsizetype next = m_text.indexOf(QLatin1Char('\n'), pos);
        if (next < 0)
            next = size;
        qsizetype end = next;
        if (end > pos && m_text[end - 1] == QLatin1Char('\r'))
            --end;
        Line line;
        line.start = pos;
        line.length = int(end - pos);
        const QStringView text = QStringView(m_text).sliced(pos, end - pos);
        qsizetype nb = 0, ne = 0;
        if (classify(text, nb, ne, line.keyStart, line.keyLength, line.valueStart, line.valueLength)) {
            Section section;
            section.name = sectionNameOf(text.sliced(nb, ne - nb));
            section.hasHeader = true;
            section.header = line;
            m_sections.append(std::move(section));
        } else {
            m_sections.last().lines.append(line);
        }
        pos = next + 1;
    }
    rebuildSectionIndex();
}

bool IniFile::load(const QString &path, QString *errorText)
{
    // Empties the object first, so every early return, success or failure, leaves it empty.
    parse(QByteArray());
    const QFileInfo info(path);
    // A missing file is no error; the object stays empty, and a later save creates the file.
    if (!info.exists())
        return true;
    auto fail = [&](const QString &reason) {
        if (errorText)
            *errorText = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, reason);
        return false;
    };
    if (!info.isFile())
        return fail(QStringLiteral("Sie ist keine gewöhnliche Datei."));
    if (info.size() > kMaxFileSize)
        return fail(QStringLiteral("Sie ist grösser als %1 MB.").arg(kMaxFileSize / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // In pieces: QIODevice::read(n) takes n bytes of memory before it reads, whatever the file holds.
    QByteArray bytes;
    // Reserves no more than the limit, even if the file grew after QFileInfo measured it.
    bytes.reserve(qsizetype(qMin(info.size(), kMaxFileSize)));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return fail(file.errorString());
        if (n == 0)
            break;
        bytes.append(chunk, qsizetype(n));
        // Checked again while reading, since the file may have grown after its size was measured.
        if (bytes.size() > kMaxFileSize)
            return fail(QStringLiteral("Sie ist grösser als %1 MB.").arg(kMaxFileSize / (1024 * 1024)));
    }
    parse(bytes);
    return true;
}

void IniFile::rebuildSectionIndex()
{
    // Section numbers are the values in the index, so any removal or insert before the end needs
    // this rebuild.
    m_sectionIndex.clear();
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections.at(i);
        // Only the first of equal names is ever found, so later copies stay out of the
        // index: a file full of copies must not make every look-up walk them all.
        if (s.hasHeader && findSectionIndex(s.name) < 0)
            m_sectionIndex.insert(foldedHash(s.name), i);
    }
}

int IniFile::findSectionIndex(QStringView name) const
{
    int best = -1;
    // A bucket may also hold other names with the same hash. The matching section with the lowest
    // number wins, which is the first one in file order.
    const auto [first, last] = m_sectionIndex.equal_range(foldedHash(name));
    for (auto it = first; it != last; ++it) {
        const int i = *it;
        if ((best < 0 || i < best) && sameName(m_sections.at(i).name, name))
            best = i;
    }
    return best;
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    const int i = findSectionIndex(name);
    return i < 0 ? nullptr : &m_sections.at(i);
}

int IniFile::findLine(const Section &section, QStringView key) const
{
    if (!section.indexed) {
        section.indexed = true; // set first: the loop below looks keys up in the growing index
        section.keyIndex.reserve(section.lines.size());
        for (int i = 0; i < section.lines.size(); ++i) {
            const Line &line = section.lines.at(i);
            // Only the first of equal keys is ever found; later copies stay out of the index.
            if (line.keyLength > 0 && findLine(section, keyOf(line)) < 0)
                section.keyIndex.insert(foldedHash(keyOf(line)), i);
        }
    }
    int best = -1;
    const auto [first, last] = section.keyIndex.equal_range(foldedHash(key));
    for (auto it = first; it != last; ++it) {
        const int i = *it;
        if ((best < 0 || i < best) && sameName(keyOf(section.lines.at(i)), key))
            best = i;
    }
    return best;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringView s = QStringView(section).trimmed();
    const QStringView k = QStringView(key).trimmed();
    if (s.isEmpty() || k.isEmpty())
        return defaultValue;
    const Section *sec = findSection(s);
    if (!sec)
        return defaultValue;
    const int i = findLine(*sec, k);
    if (i < 0)
        return defaultValue;
    // classify already trimmed blanks around the value, and the quotes go here, so "\" x \""
    // returns " x ".
    return withoutQuotes(valueOf(sec->lines.at(i))).toString();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const QStringView s = QStringView(section).trimmed();
    const QStringView k = QStringView(key).trimmed();
    if (s.isEmpty() || k.isEmpty())
        return false;
    const Section *sec = findSection(s);
    return sec && findLine(*sec, k) >= 0;
}

// Every entry line is listed, copies included, although only the first copy is ever read.
QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    const QStringView s = QStringView(section).trimmed();
    if (s.isEmpty())
        return result;
    if (const Section *sec = findSection(s)) {
        for (const Line &line : sec->lines) {
            if (line.keyLength > 0)
                result.append(keyOf(line).toString());
        }
    }
    return result;
}

// Copies of a section are each listed; the headerless section is left out.
QStringList IniFile::sections() const
{
    QStringList result;
    for (const Section &s : m_sections) {
        if (s.hasHeader)
            result.append(s.name);
    }
    return result;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (s.isEmpty() || k.isEmpty())
        return;
    // A new section goes to the end of the file and straight into the index, with an owned header
    // line.
    int si = findSectionIndex(s);
    if (si < 0) {
        Section fresh;
        fresh.name = s;
        fresh.hasHeader = true;
        fresh.header = ownedLine(QLatin1Char('[') + s + QLatin1Char(']'));
        si = int(m_sections.size());
        m_sections.append(std::move(fresh));
        m_sectionIndex.insert(foldedHash(s), si);
    }
    Section &sec = m_sections[si];
    const QString encoded = encodeValue(value);
    const int existing = findLine(sec, k);
    if (existing >= 0) {
        Line &line = sec.lines[existing];
        // The key keeps its spelling from the file: "Name = x" set through "NAME" becomes
        // "Name=new", and the blanks around '=' are lost.
        const QString text = keyOf(line).toString() + QLatin1Char('=') + encoded;
        // An owned line is rewritten in place. A line from the file becomes a new owned line, so
        // m_text and the other lines' offsets stay untouched.
        if (line.owned >= 0) {
            m_owned[line.owned] = text; // the key and '=' stay where they were
            line.length = int(text.size());
            // The owned text starts with the trimmed key, so the value begins right after "key=".
            line.valueStart = line.keyStart + line.keyLength + 1;
            line.valueLength = int(text.size()) - line.valueStart;
        } else {
            line = ownedLine(text);
        }
        return;
    }
    // After the last line that is not blank, so that blank lines keep separating sections.
    qsizetype at = sec.lines.size();
    while (at > 0 && lineText(sec.lines.at(at - 1)).trimmed().isEmpty())
        --at;
    // Only blank lines lie past `at`, and none of them is indexed, so inserting there shifts no
    // index entry. If the index is not built yet, the first look-up will include the new line.
    sec.lines.insert(at, ownedLine(k + QLatin1Char('=') + encoded));
    if (sec.indexed)
        sec.keyIndex.insert(foldedHash(k), int(at));
}

void IniFile::removeSection(const QString &section)
{
    const QStringView s = QStringView(section).trimmed();
    if (s.isEmpty())
        return;
    const qsizetype before = m_sections.size();
    // Every section with that name goes, copies included; the headerless section never matches.
    m_sections.removeIf([&](const Section &sec) { return sec.hasHeader && sameName(sec.name, s); });
    if (m_sections.size() != before)
        rebuildSectionIndex();
}

void IniFile::clearSection(const QString &section)
{
    const QStringView s = QStringView(section).trimmed();
    const int first = findSectionIndex(s);
    if (first < 0)
        return;
    // The first copy's name and header are kept and put back at its old number. All copies lie at
    // or after first, so removing them leaves the sections before it in place, and first is still
    // the right spot. The kept section has no lines and an unbuilt key index.
    Section kept;
    kept.name = m_sections.at(first).name;
    kept.hasHeader = true;
    kept.header = m_sections.at(first).header;
    removeSection(section);
    m_sections.insert(first, std::move(kept));
    // removeSection rebuilt the index before the insert, and the insert shifts the section numbers
    // again.
    rebuildSectionIndex();
}

QByteArray IniFile::toBytes() const
{
    const QLatin1StringView crlf("\r\n");
    QString out;
    out.reserve(m_text.size() + 64);
    // Every line, header or not, is written with CR LF, whatever it ended with when read. The
    // headerless section writes only its lines.
    for (const Section &sec : m_sections) {
        if (sec.hasHeader)
            out.append(lineText(sec.header)).append(crlf);
        for (const Line &line : sec.lines)
            out.append(lineText(line)).append(crlf);
    }
    // Always UTF-8, so a file read as Windows-1252 changes encoding when it is saved.
    return out.toUtf8();
}

bool IniFile::save(const QString &path, QString *errorText) const
{
    QString reason;
    if (writeFileAtomically(path, toBytes(), &reason))
        return true;
    if (errorText)
        *errorText = QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(path, reason);
    return false;
}

QString readIniValue(const QString &path, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    // Blank arguments return the default without touching the disk. A missing file reads empty and
    // an unreadable one fails to load, and both also give the default.
    if (QStringView(path).trimmed().isEmpty() || QStringView(section).trimmed().isEmpty() ||
        QStringView(key).trimmed().isEmpty())
        return defaultValue;
    IniFile ini;
    if (!ini.load(path))
        return defaultValue;
    return ini.value(section, key, defaultValue);
}

} // namespace vtm
