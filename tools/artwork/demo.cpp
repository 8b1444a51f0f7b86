// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>

namespace artwork {

namespace {

// far and near are the colours of the back and front hill layers, and the layers in between are
// blended between them. water puts a lake over the foreground after the second layer, and stars
// scatters dots over the upper sky.
struct Scene {
    const char *name;
    int width;
    int height;
    QColor skyTop;
    QColor skyBottom;
    QColor sun;
    QColor far;
    QColor near;
    bool water;
    bool stars;
};

// Layers of rolling hills under a sky with a sun or moon; the seed keeps every run identical.
QImage drawScene(const Scene &scene, quint32 seed)
{
    // Every random value comes from this generator in a fixed order. The same seed therefore gives
    // the same picture, but adding, removing or reordering a draw changes every value after it.
    QRandomGenerator rng(seed);
    QImage image(scene.width, scene.height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = scene.width;
    const qreal h = scene.height;

    // The gradient ends at 70 % of the height. Below that, the bottom colour continues to the
    // image edge.
    QLinearGradient sky(0, 0, 0, h * 0.7);
    sky.setColorAt(0, scene.skyTop);
    sky.setColorAt(1, scene.skyBottom);
    p.fillRect(image.rect(), sky);

    if (scene.stars) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 160; ++i) {
            // bounded(160) gives 0 to 159, so star alpha ranges from 90 to 249 and radius from 0.4
            // to 1.6 px, all within the top 55 %.
            p.setBrush(QColor(255, 255, 240, 90 + rng.bounded(160)));
            const qreal r = 0.4 + rng.generateDouble() * 1.2;
            p.drawEllipse(QPointF(rng.generateDouble() * w, rng.generateDouble() * h * 0.55), r, r);
        }
    }

    // The sun's centre falls between 20 % and 80 % of the width and 18 % to 38 % of the height.
    // Its glow reaches four sun radii and fades from alpha 110 to transparent.
    const QPointF sunAt(w * (0.2 + rng.generateDouble() * 0.6), h * (0.18 + rng.generateDouble() * 0.2));
    const qreal sunRadius = h * 0.07;
    QRadialGradient glow(sunAt, sunRadius * 4);
    QColor halo = scene.sun;
    halo.setAlpha(110);
    glow.setColorAt(0, halo);
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sunAt, sunRadius * 4, sunRadius * 4);
    p.setBrush(scene.sun);
    p.drawEllipse(sunAt, sunRadius, sunRadius);

    const int layers = 4;
    for (int layer = 0; layer < layers; ++layer) {
        // t runs 0, 1/3, 2/3, 1, so the front layer gets exactly the near colour.
        const qreal t = qreal(layer) / (layers - 1);
        QColor colour = QColor::fromRgbF(scene.far.redF() + (scene.near.redF() - scene.far.redF()) * t,
                                         scene.far.greenF() + (scene.near.greenF() - scene.far.greenF()) * t,
                                         scene.far.blueF() + (scene.near.blueF() - scene.far.blueF()) * t);
        // Each layer sits 14 % lower and swings 1.5 % less. Layer 0 lies at 45 % with 9 %
        // amplitude, and layer 3 at 87 % with 4.5 %.
        const qreal base = h * (0.45 + 0.14 * layer);
        const qreal amplitude = h * (0.09 - 0.015 * layer);
        // 6.283 is a full turn, so the phase is random over one cycle and 1.2 to 3.2 waves span
        // the width. A second, smaller sine about 2.7 times as fast adds ripples.
        const qreal phase = rng.generateDouble() * 6.283;
        const qreal waves = 1.2 + rng.generateDouble() * 2.0;
        QPainterPath hill;
        hill.moveTo(0, h);
        // The path starts at the bottom-left corner, samples the ridge every 4 px and ends at the
        // bottom-right, so closing it fills everything below the ridge.
        for (int x = 0; x <= scene.width; x += 4) {
            const qreal u = x / w;
            const qreal y = base - amplitude * std::sin(u * waves * 6.283 + phase) -
                            amplitude * 0.35 * std::sin(u * waves * 17.0 + phase * 2);
            hill.lineTo(x, y);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        p.setBrush(colour);
        p.drawPath(hill);
        // The lake is drawn right after the second layer and covers the lower 34 % of the picture.
        // Its 40 light streaks are each 10 to 50 px long.
        if (scene.water && layer == 1) {
            QLinearGradient lake(0, h * 0.66, 0, h);
            lake.setColorAt(0, scene.skyBottom.darker(110));
            lake.setColorAt(1, scene.skyTop.darker(130));
            p.setBrush(lake);
            p.drawRect(QRectF(0, h * 0.66, w, h * 0.34));
            p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
            for (int i = 0; i < 40; ++i) {
                const qreal y = h * 0.68 + rng.generateDouble() * h * 0.3;
                const qreal x = rng.generateDouble() * w;
                p.drawLine(QPointF(x, y), QPointF(x + 10 + rng.generateDouble() * 40, y));
            }
            p.setPen(Qt::NoPen);
            // This ends the loop, so layers 2 and 3 are not drawn and their random draws never
            // happen.
            layer = layers; // the lake covers the foreground
        }
    }
    p.end();
    return image;
}

} // namespace

bool drawDemoPictures(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const Scene scenes[] = {
        {"morgenrot", 640, 480, QColor("#f4a261"), QColor("#fde2b8"), QColor("#fff3d1"), QColor("#b5838d"),
         QColor("#3d405b"), false, false},
        {"mittagssee", 640, 480, QColor("#4ea8de"), QColor("#cdeefd"), QColor("#fffbe6"), QColor("#74a57f"),
         QColor("#2d6a4f"), true, false},
        {"abendhuegel", 640, 480, QColor("#6d597a"), QColor("#e56b6f"), QColor("#ffd6a5"), QColor("#b56576"),
         QColor("#355070"), false, false},
        {"mondnacht", 640, 480, QColor("#0b132b"), QColor("#3a506b"), QColor("#e0e1dd"), QColor("#1c2541"),
         QColor("#0b0c10"), false, true},
        {"winterfeld", 640, 480, QColor("#a8dadc"), QColor("#f1faee"), QColor("#ffffff"), QColor("#cfd8dc"),
         QColor("#90a4ae"), false, false},
        {"herbstwald", 480, 640, QColor("#f6bd60"), QColor("#f7ede2"), QColor("#fff1c1"), QColor("#e76f51"),
         QColor("#6b2d1a"), false, false},
        {"fjord", 640, 480, QColor("#577590"), QColor("#d8e2dc"), QColor("#f8f9fa"), QColor("#43aa8b"),
         QColor("#254441"), true, false},
        {"duenen", 640, 427, QColor("#ffb703"), QColor("#ffe8a3"), QColor("#fffdf0"), QColor("#e09f3e"),
         QColor("#9e6a2c"), false, false},
        {"regenbogenmeer", 640, 480, QColor("#8ecae6"), QColor("#fefae0"), QColor("#ffd166"),
         QColor("#219ebc"), QColor("#023047"), true, false},
        {"lavendel", 480, 640, QColor("#b8c0ff"), QColor("#ffd6ff"), QColor("#fff0f6"), QColor("#9d4edd"),
         QColor("#3c096c"), false, false},
        {"polarlicht", 640, 480, QColor("#081c15"), QColor("#2d6a4f"), QColor("#d8f3dc"), QColor("#1b4332"),
         QColor("#081c15"), false, true},
        {"sommerwiese", 640, 480, QColor("#48cae4"), QColor("#caf0f8"), QColor("#fffde7"), QColor("#95d5b2"),
         QColor("#40916c"), false, false},
    };
    // The seed goes up by one per scene. The order of the table therefore decides which picture
    // each scene gets, and reordering it changes them.
    quint32 seed = 20261213;
    for (const Scene &scene : scenes) {
        const QString path = QDir(folder).filePath(QLatin1String(scene.name) + QStringLiteral(".jpg"));
        // Each scene is saved as a JPEG at quality 82 under its own name. The first failed save
        // stops the run.
        if (!drawScene(scene, seed++).save(path, "JPEG", 82))
            return false;
    }
    return true;
}

} // namespace artwork
