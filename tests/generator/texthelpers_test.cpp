// SPDX-License-Identifier: GPL-3.0-or-later
#include "generator/filehelpers.h"
#include "generator/htmltext.h"
#include "generator/pagecodec.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

TEST(FileNamePart, CutsAtEitherSlashAndTheLastDot)
{
    // Both '/' and '\' end the folder part, and only the last dot starts the extension. So
    // '.versteckt' has an empty stem and 'ordner/' an empty name.
    const struct {
        const char *path;
        bool withoutExtension;
        const char *expected;
    } cases[] = {
        {"", false, ""},
        {"", true, ""},
        {"/bilder/urlaub.jpg", false, "urlaub.jpg"},
        {"C:\\Bilder\\urlaub.jpg", false, "urlaub.jpg"},
        {"C:\\Bilder/mixed\\urlaub.png", true, "urlaub"},
        {"a.b.jpg", true, "a.b"},
        {"bild", true, "bild"},
        {"ordner/", false, ""},
        {".versteckt", true, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fileNamePart(QString::fromUtf8(c.path), c.withoutExtension), QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST(FolderAndFileExists, TellFoldersFromFilesAndToleratesBlanksAndOneSlash)
{
    // A fresh folder, removed when the test ends, that holds one file so folders can be told from
    // files.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(test::writeFile(file, "x"));
    EXPECT_TRUE(folderExists(dir.path()));
    // Blanks around the path and one trailing slash of either kind are dropped before checking.
    EXPECT_TRUE(folderExists(QStringLiteral("  ") + dir.path() + QStringLiteral("/  ")));
    EXPECT_TRUE(folderExists(dir.path() + QStringLiteral("\\")));
    EXPECT_FALSE(folderExists(file));
    EXPECT_FALSE(folderExists(QString()));
    EXPECT_FALSE(folderExists(dir.filePath(QStringLiteral("fehlt"))));

    EXPECT_TRUE(fileExists(file));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(QString()));
    EXPECT_FALSE(fileExists(dir.filePath(QStringLiteral("fehlt.jpg"))));
}

TEST(KilobyteText, TwoDecimalsHalfToEvenShortestForm)
{
    // The same byte counts are formatted under two locales: C writes a dot, German a comma.
    const QLocale c(QLocale::C);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        qint64 bytes;
        const QLocale &locale;
        const char *expected;
    } cases[] = {
        {1536, c, "1.5 KB"},
        {1536, german, "1,5 KB"},
        {2048, c, "2 KB"},
        {0, c, "0 KB"},
        {1000, c, "0.98 KB"},                           // 0.9765625
        {1029, german, "1 KB"},                         // 1.0048828 -> 1.00
        {1034, c, "1.01 KB"},                           // 1.0097656
        {1030, c, "1.01 KB"},                           // 1.005859 rounds up
        {50 * 1024 * 1024 + 512, german, "51200,5 KB"}, // no group separator
    };
    // Bytes are divided by 1024 and rounded to two decimals, then trailing zeros go, so 2048 gives
    // '2 KB'. The last row is 52429312 bytes, exactly 51200.5 KB.
    for (const auto &row : cases)
        EXPECT_EQ(kilobyteText(row.bytes, row.locale), QString::fromUtf8(row.expected)) << row.bytes;
}

TEST(KilobyteText, ExactHalfHundredthGoesToEvenNeighbour)
{
    // 128 bytes = 0.125 KB -> 0.12; 384 bytes = 0.375 KB -> 0.38.
    EXPECT_EQ(kilobyteText(128, QLocale::c()), QStringLiteral("0.12 KB"));
    EXPECT_EQ(kilobyteText(384, QLocale::c()), QStringLiteral("0.38 KB"));
}

// attributeText escapes &, ", < and >. addressText does the same and also percent-encodes %, # and
// ?, while leaving the blank and non-ASCII letters as they are.
TEST(HtmlText, AttributeAndAddressEscaping)
{
    const struct {
        const char *text;
        const char *attribute;
        const char *address;
    } cases[] = {
        {"urlaub.jpg", "urlaub.jpg", "urlaub.jpg"},
        {"Tom & \"Jerry\" <1>", "Tom &amp; &quot;Jerry&quot; &lt;1&gt;",
         "Tom &amp; &quot;Jerry&quot; &lt;1&gt;"},
        {"100%#1?.jpg", "100%#1?.jpg", "100%25%231%3F.jpg"},
        {"Straße ü.jpg", "Straße ü.jpg", "Straße ü.jpg"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(attributeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.attribute)) << c.text;
        EXPECT_EQ(addressText(QString::fromUtf8(c.text)), QString::fromUtf8(c.address)) << c.text;
    }
}

TEST(PageCodec, Utf8StaysUtf8AndOtherBytesAreWindows1252)
{
    // Valid UTF-8 is detected as such. Text written back as UTF-8 can also hold characters
    // Windows-1252 lacks, such as Ω.
    const QByteArray utf8 = "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac";
    const DecodedText fromUtf8 = decodeTemplate(utf8);
    EXPECT_EQ(fromUtf8.encoding, PageEncoding::Utf8);
    EXPECT_EQ(fromUtf8.text, QStringLiteral("Grüße €"));
    EXPECT_EQ(encodePage(fromUtf8.text + QStringLiteral(" Ω"), PageEncoding::Utf8), utf8 + " \xce\xa9");

    // These bytes are not valid UTF-8, so they are read as Windows-1252. 0x81 has no character
    // there and becomes U+0081, and encoding gives back every byte.
    const QByteArray old = "Gr\xfc\xdf\x65 \x80 \x93x\x94 \x81";
    const DecodedText fromOld = decodeTemplate(old);
    EXPECT_EQ(fromOld.encoding, PageEncoding::Windows1252);
    EXPECT_EQ(fromOld.text, QStringLiteral("Grüße € \u201Cx\u201D \u0081"));
    EXPECT_EQ(encodePage(fromOld.text, PageEncoding::Windows1252), old);
}

// A UTF-16 design is written as UTF-8: what UTF-8 cannot hold (a lone surrogate) or a reader
// refuses (U+FFFE) is U+FFFD already when read, so the page reads back as it was filled.
TEST(PageCodec, Utf16DesignsReadBackTheSameAfterUtf8)
{
    for (const bool bigEndian : {false, true}) {
        // The byte order mark sets the order: FF FE for little-endian, FE FF for big-endian.
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        // The units hold a lone low surrogate, a valid pair for one emoji, a lone high surrogate
        // and U+FFFE. The three odd units each read as U+FFFD; the pair reads as its character.
        for (const char16_t unit : {u'a', char16_t(0xDDE7), u'b', char16_t(0xD83D), char16_t(0xDE00),
                                    char16_t(0xD800), char16_t(0xFFFE), u'c'}) {
            // Splits each unit into high and low byte and appends them in the order the mark
            // announced.
            const char hi = char(unit >> 8), lo = char(unit & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        const DecodedText decoded = decodeTemplate(bytes);
        EXPECT_EQ(decoded.text, QStringLiteral("a\uFFFDb😀\uFFFD\uFFFDc")) << bigEndian;
        // Writing in the detected encoding and reading again leaves the text unchanged.
        EXPECT_EQ(decodeTemplate(encodePage(decoded.text, decoded.encoding)).text, decoded.text) << bigEndian;
    }
}

TEST(PageCodec, CharactersWindows1252CannotHoldBecomeReferences)
{
    // Characters outside Windows-1252 become decimal references by code point: 937 for Ω and
    // 128512 for the emoji as a whole. é stays the single byte E9.
    EXPECT_EQ(encodePage(QStringLiteral("Ω und 😀 und é"), PageEncoding::Windows1252),
              QByteArray("&#937; und &#128512; und \xe9"));
}

} // namespace
} // namespace vtm
