// SPDX-License-Identifier: GPL-3.0-or-later
// Any text typed into a colour field.
#include "fuzzsupport.h"
#include "project/colour.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(vtm::fuzz::bytesOf(data, size));
    const int value = vtm::colourValue(text);
    // Whatever was typed, the value is a colour and its text reads back to the same value.
    if (value < 0 || value > 0xFFFFFF)
        std::abort();
    const QString written = vtm::colourText(value);
    if (written.size() != 7 || vtm::colourValue(written) != value)
        std::abort();
    // A well-formed text survives the trip through its value unchanged.
    if (text.size() == 7 && text == text.toUpper() && vtm::colourText(vtm::colourValue(text)) != text) {
        bool hex = text.startsWith(QLatin1Char('#'));
        for (int i = 1; hex && i < 7; ++i)
            hex = QStringLiteral("0123456789ABCDEF").contains(text.at(i));
        if (hex)
            std::abort();
    }
    if (size >= 4) {
        int raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        if (vtm::colourValue(vtm::colourText(raw)) != (raw & 0xFFFFFF))
            std::abort();
    }
    return 0;
}
