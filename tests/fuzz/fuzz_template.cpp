// SPDX-License-Identifier: GPL-3.0-or-later
// Any template text with any tags, filled as an index page and as a picture page.
#include "fuzzsupport.h"
#include "generator/designtemplate.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vtm;
    const auto [selector, payload] = fuzz::split(data, size);
    const DecodedText decoded = decodeTemplate(payload);
    const QString &text = decoded.text;

    // Values may carry tags themselves: they are put in, never read as tags again.
    const QString tagLike = text.left(64);
    PageValues values;
    values.font = (selector & 1) ? tagLike : QStringLiteral("Arial");
    values.textColour = QStringLiteral("#000000");
    values.title = (selector & 2) ? tagLike : QStringLiteral("Galerie");
    values.webLink = QStringLiteral("https://example.org/");
    values.date = QStringLiteral("01.02.03");
    values.pictureBackground = selector & 4;
    values.backgroundColour = QStringLiteral("#FFFFFF");
    values.backgroundAddress = QStringLiteral("bilder/hg.jpg");

    IndexPageParts index;
    index.table = (selector & 8) ? tagLike : QStringLiteral("<table></table>");
    index.pageLinks = (selector & 16) ? QStringLiteral("1 2 3") : QString();
    QString indexPage;
    QString picturePage;
    try {
        indexPage = fillIndexPage(text, values, index);
    } catch (const PageTooLarge &) {
        return 0; // refused by name in a run
    }

    PicturePageParts picture;
    picture.block = (selector & 32) ? tagLike : QStringLiteral("<img src=\"a.jpg\">");
    picture.previous = QStringLiteral("zurück");
    picture.next = QStringLiteral("weiter");
    picture.index = QStringLiteral("Übersicht");
    picture.description = (selector & 64) ? tagLike : QStringLiteral("Beschreibung");
    picture.refreshLine =
        (selector & 128) ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"5\">") : QString();
    try {
        picturePage = fillPicturePage(text, values, picture);
    } catch (const PageTooLarge &) {
        return 0;
    }

    // Dropping or keeping blocks never makes a text longer.
    for (const auto &[open, close] :
         {std::pair{tags::indexOpen, tags::indexClose}, std::pair{tags::subOpen, tags::subClose}}) {
        if (removeBlocks(text, open, close).size() > text.size())
            std::abort();
        if (keepBlocks(text, open, close).size() > text.size())
            std::abort();
    }

    // Written in the template's own encoding, the page reads back as the same text when the
    // encoding can hold it.
    const QByteArray bytes = encodePage(indexPage, decoded.encoding);
    // (A page that starts with U+FEFF reads back without it: the reader takes it for a byte order mark.)
    if (decoded.encoding == PageEncoding::Utf8 && !indexPage.startsWith(QChar(0xFEFF)) &&
        decodeTemplate(bytes).text != indexPage)
        std::abort();
    (void)encodePage(picturePage, decoded.encoding);
    return 0;
}
