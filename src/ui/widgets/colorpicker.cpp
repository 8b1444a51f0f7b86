// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/colorpicker.h"

#include "ui/widgets/colorswatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace vtm {

// One painted picture area; reports the pixel under the pointer and clicks on it.
class ColorPicker::Area : public QWidget {
public:
    // `m_image` is a reference to the picker's `m_field` or `m_strip`. These live as long as the
    // picker, which is also this area's parent.
    Area(const QImage &image, ColorPicker *picker, QWidget *parent)
        : QWidget(parent), m_image(image), m_picker(picker)
    {
        // Mouse tracking lets plain moves, without a pressed button, update the preview.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }
    void mouseMoveEvent(QMouseEvent *event) override { m_picker->hover(pixelAt(event)); }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_picker->pick(pixelAt(event));
    }

private:
    QRgb pixelAt(const QMouseEvent *event) const
    {
        const QPoint p = event->position().toPoint();
        // Clamped to the image. The field area is 257 wide over a 256-pixel image, so x = 256
        // reads column 255. Each strip row is a single grey, so its 89-pixel width reads the same
        // value across.
        return m_image.pixel(qBound(0, p.x(), m_image.width() - 1), qBound(0, p.y(), m_image.height() - 1));
    }
    const QImage &m_image;
    ColorPicker *m_picker;
};

static QImage paintField()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 256; ++x)
            line[x] = qRgb(y, 255 - x, 255 - y);
    }
    return image;
}

static QImage paintStrip()
{
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 256; ++x)
            line[x] = qRgb(y, y, y);
    }
    return image;
}

ColorPicker::ColorPicker(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_field(paintField()), m_strip(paintStrip())
{
    setObjectName(QStringLiteral("frmColor"));
    setModal(true);
    // 345 = 256 + 89 (field plus strip), and 319 = 256 + 63 (field plus preview).
    setFixedSize(345, 319);
    // The field is 257 pixels square; the strip and the preview cover its unpainted last column
    // and row, so every visible pixel is a painted one.
    auto *field = new Area(m_field, this, this);
    field->setObjectName(QStringLiteral("picColor(0)"));
    field->setGeometry(0, 0, 257, 257);
    auto *strip = new Area(m_strip, this, this);
    strip->setObjectName(QStringLiteral("picColor(1)"));
    strip->setGeometry(256, 0, 89, 257);
    m_previewStrip = new QWidget(this);
    m_previewStrip->setObjectName(QStringLiteral("picPreview"));
    m_previewStrip->setGeometry(0, 256, 345, 63);
    m_previewStrip->setAutoFillBackground(true);
    // The preview starts with the field's top-left colour, so `m_preview` and the preview strip
    // agree before the first move.
    hover(m_field.pixel(0, 0));
}

void ColorPicker::showOverOwner()
{
    // Without a parent widget the dialog opens wherever the platform places it.
    if (QWidget *owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    open();
}

void ColorPicker::hover(QRgb pixel)
{
    // The value is blue * 65536 + green * 256 + red; pure red gives 255.
    m_preview = valueOfColor(QColor(pixel));
    QPalette pal = m_previewStrip->palette();
    pal.setColor(QPalette::Window, QColor(pixel));
    m_previewStrip->setPalette(pal);
}

void ColorPicker::pick(QRgb pixel)
{
    hover(pixel);
    accept(); // hides; the window and its images stay for the next use
    // Emitted after `accept`, so the dialog is already hidden when receivers act. The value is the
    // one `hover` has just stored.
    Q_EMIT colorPicked(m_preview, m_colorUsage);
}

} // namespace vtm
