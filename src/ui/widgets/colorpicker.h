// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

namespace vtm {

// "frmColor": a borderless window with a colour field, a grey strip and a preview strip. The
// colour under the pointer shows in the preview; a click picks it and hides the window, which
// keeps its painted images for the next use. Escape closes it without a choice.
class ColorPicker : public QDialog {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *owner);

    // 0: the picked colour is the background colour, 1: the text colour.
    void setColorUsage(int usage) { m_colorUsage = usage; }
    int colorUsage() const { return m_colorUsage; }

    // Shows the window modal, centred over its owner.
    void showOverOwner();

    // The persistent images of the field ("picColor(0)") and of the strip ("picColor(1)").
    const QImage &fieldImage() const { return m_field; }
    const QImage &stripImage() const { return m_strip; }
    int previewValue() const { return m_preview; }

Q_SIGNALS:
    // The colour value (blue * 65536 + green * 256 + red) and the usage it was picked for.
    void colorPicked(int value, int usage);

private:
    class Area;
    void hover(QRgb pixel);
    void pick(QRgb pixel);

    QImage m_field;
    QImage m_strip;
    QWidget *m_previewStrip = nullptr;
    int m_preview = 0;
    int m_colorUsage = 0;
};

} // namespace vtm
