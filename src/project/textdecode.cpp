// SPDX-License-Identifier: GPL-3.0-or-later
#include "textdecode.h"

#include <QStringDecoder>

#include <cstring>

namespace vtm {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of a well-formed UTF-8 sequence starting with `lead`, 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether bytes[i..i+n) form a well-formed sequence; `available` tells how many bytes there are,
// so that a sequence cut off by the end of the data is told apart from a broken one.
enum class Seq { Valid, Broken, CutOff };

Seq checkSequence(const unsigned char *p, qsizetype available, int n)
{
    for (int k = 1; k < n; ++k) {
        if (k >= available)
            return Seq::CutOff;
        const unsigned char c = p[k];
        unsigned char lo = 0x80, hi = 0xBF;
        if (k == 1) {
            if (p[0] == 0xE0)
                lo = 0xA0;
            else if (p[0] == 0xED)
                hi = 0x9F; // no surrogates
            else if (p[0] == 0xF0)
                lo = 0x90;
            else if (p[0] == 0xF4)
                hi = 0x8F;
        }
        if (c < lo || c > hi)
            return Seq::Broken;
    }
    return Seq::Valid;
}

// Length of the part that is valid UTF-8, or -1 when the data holds a broken sequence.
qsizetype validUtf8Length(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Most of a project file is ASCII: skip it eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = sequenceLength(p[i]);
        if (n == 0)
            return -1;
        switch (checkSequence(p + i, size - i, n)) {
        case Seq::Valid:
            i += n;
            break;
        case Seq::Broken:
            return -1;
        case Seq::CutOff:
            return i;
        }
    }
    return size;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        out[i] = (c >= 0x80 && c <= 0x9F) ? kHighControls[c - 0x80] : char16_t(c);
    }
    return text;
}

namespace {

// A file with a UTF-16 byte order mark; a lone surrogate or a noncharacter becomes U+FFFD.
QString fromUtf16(QByteArrayView bytes, bool bigEndian)
{
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    QString text = decoder.decode(bytes);
    // As the UTF-8 reader does, so that a text reads the same after a round through UTF-8. The
    // decoder passes a lone surrogate through, which UTF-8 cannot hold.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// One stray byte must not turn the whole file into mojibake: each line is read as UTF-8 where
// it is valid and as Windows-1252 where it is not.
QString decodeLines(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line = bytes.sliced(pos, end - pos);
        const qsizetype valid = validUtf8Length(line);
        if (valid < 0)
            text += fromWindows1252(line);
        else
            text += QString::fromUtf8(line.first(valid)); // only the last line can be cut off
        pos = end;
    }
    return text;
}

} // namespace

QString decodeFileText(const QByteArray &bytes, bool *usedWindows1252)
{
    if (usedWindows1252)
        *usedWindows1252 = false;
    QByteArrayView view(bytes);
    QString text;
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        text = fromUtf16(view.sliced(2), view.front() == '\xFE');
    } else {
        if (view.startsWith("\xEF\xBB\xBF"))
            view = view.sliced(3);
        const qsizetype valid = validUtf8Length(view);
        if (usedWindows1252)
            *usedWindows1252 = valid < 0;
        text = valid < 0 ? decodeLines(view) : QString::fromUtf8(view.first(valid));
    }
    // A NUL byte is never part of a text we show or write into a page.
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    return text;
}

QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace vtm
