// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagecodec.h"

#include "project/textdecode.h"

#include <QList>

#include <array>

namespace vtm {

namespace {

// The characters of the Windows-1252 bytes 0x80..0x9F, for the way back.
const std::array<char32_t, 32> &highCharacters()
{
    // Built once, on first use, by decoding the bytes 0x80 to 0x9F, so entry i holds the character
    // of byte 0x80 + i.
    static const std::array<char32_t, 32> table = [] {
        std::array<char32_t, 32> t{};
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes += static_cast<char>(b);
        const QString text = fromWindows1252(bytes);
        for (int i = 0; i < 32; ++i)
            t[i] = text.at(i).unicode();
        return t;
    }();
    return table;
}

// The Windows-1252 byte of `c`, or -1 when it has none: values below 0x80 and from 0xA0 to 0xFF
// map to themselves, anything else only through the table.
int windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    const auto &high = highCharacters();
    for (int i = 0; i < 32; ++i) {
        if (high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

DecodedText decodeTemplate(const QByteArray &bytes)
{
    bool windows1252 = false;
    QString text = decodeFileText(bytes, &windows1252);
    return {std::move(text), windows1252 ? PageEncoding::Windows1252 : PageEncoding::Utf8};
}

QByteArray encodePage(const QString &text, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    // Reserved at one byte per UTF-16 unit; character references make the output longer.
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        const int b = windows1252Byte(c);
        // A character without a byte becomes a decimal reference: U+2192 gives "&#8594;".
        if (b >= 0)
            out += static_cast<char>(b);
        else
            out += "&#" + QByteArray::number(c) + ';';
    }
    return out;
}

} // namespace vtm
