#include "pagecodec.h"

#include <QList>
#include <QStringDecoder>

#include <array>

namespace vtm {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five unassigned bytes map to the C1 controls of the same
// number, as the platform's own conversion does, so every byte round-trips.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int windows1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

DecodedText decodeTemplate(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {text, PageEncoding::Utf8};
    text.clear();
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text += QChar(u >= 0x80 && u < 0xA0 ? kHighControls[u - 0x80] : char16_t(u));
    }
    return {text, PageEncoding::Windows1252};
}

QByteArray encodePage(const QString &text, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        const int b = windows1252Byte(c);
        if (b >= 0)
            out += static_cast<char>(b);
        else
            out += "&#" + QByteArray::number(c) + ';';
    }
    return out;
}

} // namespace vtm
