// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace artwork {

namespace {

// A small framed landscape (a vignette) on a rounded tile, laid out on a 256 grid.
QImage drawIcon(int size)
{
    // Painting happens in premultiplied ARGB; the image is converted to plain ARGB32 only when it
    // is returned.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All following coordinates live on a 256 grid, whatever the output size; at size 16 the
    // factor is 0.0625, so the tile from 12 to 244 lands at 0.75 to 15.25 pixels.
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tileFill(0, 0, 0, 256);
    tileFill.setColorAt(0, QColor(0x2c, 0x5d, 0x8f));
    tileFill.setColorAt(1, QColor(0x1a, 0x34, 0x55));
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 44, 44);

    // A second card behind the front one reads as "many pictures" from 32 pixels on.
    if (size >= 32) {
        // save/restore keeps this card's rotation and translation from reaching the front card.
        p.save();
        p.translate(128, 132);
        p.rotate(-9);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(QRectF(-88, -70, 176, 140), 8, 8);
        p.restore();
    }

    p.save();
    p.translate(128, 136);
    p.rotate(4);
    const QRectF card(-92, -72, 184, 144);
    p.setBrush(QColor(0xfb, 0xf8, 0xf0));
    p.drawRoundedRect(card, 8, 8);
    // A wider mat is used below 32 pixels: at size 16, 16 grid units make one pixel of border,
    // where 12 would make only 0.75.
    const qreal mat = size >= 32 ? 12 : 16;
    // With mat 12 the 184 by 144 card leaves a 160 by 120 view from (-80, -60).
    const QRectF view = card.adjusted(mat, mat, -mat, -mat);
    // The clip is set in the rotated frame, so the sky, sun and hills stay inside the view and
    // never spill onto the mat.
    p.setClipRect(view);
    QLinearGradient sky(view.topLeft(), view.bottomLeft());
    sky.setColorAt(0, QColor(0xf6, 0xb2, 0x6b));
    sky.setColorAt(1, QColor(0xfc, 0xe3, 0xb0));
    p.fillRect(view, sky);
    p.setBrush(QColor(0xff, 0xf4, 0xd6));
    // The sun sits 70% across and 35% down the view; with the 12 mat its centre is (32, -18).
    p.drawEllipse(QPointF(view.left() + view.width() * 0.7, view.top() + view.height() * 0.35), 18, 18);
    QPainterPath hills;
    hills.moveTo(view.left(), view.bottom());
    hills.lineTo(view.left(), view.top() + view.height() * 0.62);
    hills.cubicTo(view.left() + 40, view.top() + 30, view.left() + 80, view.top() + 70, view.center().x(),
                  view.top() + view.height() * 0.6);
    hills.cubicTo(view.center().x() + 30, view.top() + 40, view.right() - 20, view.top() + 60, view.right(),
                  view.top() + view.height() * 0.55);
    hills.lineTo(view.right(), view.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(0x3f, 0x7d, 0x4e));
    p.drawPath(hills);
    // The front hill is drawn after the back hills so that it covers their lower edge.
    QPainterPath front;
    front.moveTo(view.left(), view.bottom());
    front.lineTo(view.left(), view.bottom() - 22);
    front.quadTo(view.center().x(), view.bottom() - 48, view.right(), view.bottom() - 14);
    front.lineTo(view.right(), view.bottom());
    front.closeSubpath();
    p.setBrush(QColor(0x2a, 0x5a, 0x38));
    p.drawPath(front);
    p.restore();
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The sizes are written in order and the loop stops at the first folder or save failure; sizes
// written before it stay on disk.
bool drawIcons(const QString &hicolorFolder)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Both %2 take the same size, so 48 gives "<folder>/48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(hicolorFolder).arg(size);
        if (!QDir().mkpath(folder) ||
            !drawIcon(size).save(folder + QStringLiteral("/vignettarium.png"), "PNG"))
            return false;
    }
    return true;
}

} // namespace artwork
