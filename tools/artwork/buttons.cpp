// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

// Each glyph is drawn once for every colour set, which gives one file per pair.
enum class Glyph { Previous, Next, Overview };

// The prefix starts the file name. The inner disc fades from top to bottom, and rim fills the
// slightly larger disc underneath, which shows as a ring; every set gives it alpha 150.
struct ColourSet {
    const char *prefix;
    QColor top;
    QColor bottom;
    QColor rim;
};

// A round button: a filled disc with a soft rim so that it stands out on white and on
// dark pages alike, and a white glyph. Drawn at 4x and scaled down for even antialiasing.
QImage drawButton(const ColourSet &colours, Glyph glyph, int size)
{
    const int scale = 4;
    const qreal s = size * scale;
    QImage big(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);

    // The disc is inset by 4 % on each side, so its antialiased edge is not cut off at the image
    // border.
    const QRectF disc(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.rim);
    p.drawEllipse(disc);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0.0, colours.top);
    fill.setColorAt(1.0, colours.bottom);
    p.setBrush(fill);
    // The gradient disc is shrunk by the rim width on every side, so 5 % of the outer disc shows
    // around it as the rim.
    const qreal rim = s * 0.05;
    p.drawEllipse(disc.adjusted(rim, rim, -rim, -rim));

    QPen pen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const qreal c = s / 2;
    const qreal arm = s * 0.17;
    switch (glyph) {
    case Glyph::Previous:
    case Glyph::Next: {
        // dir mirrors the chevron for Previous. The tip sits 0.8 arm from the centre towards the
        // pointing side, and both ends lie 1.2 arm back and 1.2 arm above or below. For a 40 px
        // button: s is 160, c is 80, arm is 27.2 and the Next tip is at x 101.76.
        const qreal dir = glyph == Glyph::Next ? 1.0 : -1.0;
        const qreal tip = c + dir * arm * 0.8;
        QPainterPath chevron;
        chevron.moveTo(tip - dir * arm * 1.2, c - arm * 1.2);
        chevron.lineTo(tip, c);
        chevron.lineTo(tip - dir * arm * 1.2, c + arm * 1.2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
        break;
    }
    case Glyph::Overview: {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const qreal tile = s * 0.15;
        const qreal gap = s * 0.06;
        // The grid is two tiles plus one gap wide, so starting at c minus one tile and half a gap
        // centres it on c.
        const qreal start = c - tile - gap / 2;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawRoundedRect(QRectF(start + col * (tile + gap), start + row * (tile + gap), tile, tile),
                                  s * 0.025, s * 0.025);
        break;
    }
    }
    p.end();
    // The image is shrunk to the final size, then converted out of premultiplied alpha before
    // saving.
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool drawButtons(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const ColourSet sets[] = {
        {"grau", QColor(0x8a, 0x8a, 0x8a), QColor(0x5c, 0x5c, 0x5c), QColor(0x3a, 0x3a, 0x3a, 150)},
        {"blau", QColor(0x4a, 0x8f, 0xd8), QColor(0x1f, 0x5a, 0xa6), QColor(0x10, 0x30, 0x60, 150)},
        {"sepia", QColor(0xb0, 0x7d, 0x4c), QColor(0x7c, 0x4e, 0x26), QColor(0x40, 0x24, 0x10, 150)},
    };
    const struct {
        Glyph glyph;
        const char *name;
    } glyphs[] = {
        {Glyph::Previous, "vorheriges"}, {Glyph::Next, "naechstes"}, {Glyph::Overview, "uebersicht"}};
    for (const ColourSet &set : sets) {
        for (const auto &g : glyphs) {
            const QString name =
                QStringLiteral("%1_%2.png").arg(QLatin1String(set.prefix), QLatin1String(g.name));
            // Buttons are 40 px and named prefix_glyph.png. The first failed save stops the run,
            // and files written before it stay.
            if (!drawButton(set, g.glyph, 40).save(QDir(folder).filePath(name), "PNG"))
                return false;
        }
    }
    return true;
}

} // namespace artwork
