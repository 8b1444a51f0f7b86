// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/captionplaceholders.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

// "Titel und Zusatz aus Metadaten übernehmen" made the title "KONICA MINOLTA DIGITAL CAMERA".
TEST(CaptionPlaceholders, CameraTextsAreNoCaptionsButPeoplesTextsAre)
{
    // Each text is paired with whether isCaptionPlaceholder must take it for a camera's default
    // text. Case, surrounding or repeated whitespace and empty input still count as placeholders,
    // while a maker's phrase inside a longer text written by a person does not.
    const struct {
        const char *text;
        bool placeholder;
    } cases[] = {
        {"KONICA MINOLTA DIGITAL CAMERA", true},
        {"OLYMPUS DIGITAL CAMERA         ", true},
        {"SONY DSC", true},
        {"  sony   dsc ", true},
        {"DSC", true},
        {"", true},
        {" \t\r\n ", true},
        {"KODAK Digital Still Camera", true},
        {"CASIO DIGITAL CAMERA", true},
        {"NIKON DSC", true},
        {"PANASONIC Digital Camera", true},
        {"SAMSUNG CAMERA PICTURES", true},
        {"Exif_JPEG_PICTURE", true},
        {"Default", true},
        {"Sonnenuntergang am Hafen", false},
        {"Meine neue Digital Camera", false},
        {"Sony DSC-RX100 am Strand", false},
        {"DSC 2024: Familienfest", false},
        {"Kamera", false},
    };
    // Quoting the text in the failure message makes trailing spaces visible.
    for (const auto &c : cases)
        EXPECT_EQ(isCaptionPlaceholder(QString::fromUtf8(c.text)), c.placeholder) << '"' << c.text << '"';
}

} // namespace
} // namespace vtm
