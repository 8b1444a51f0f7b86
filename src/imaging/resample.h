// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scratch.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

namespace vtm {

namespace detail {
struct FilterAxis;
}

enum class VectorUnits {
    Auto,   // the processor's vector units where it has them (AVX2), else plain code
    Scalar, // plain code only: the same results, for tests and comparisons
};

// Resizes rows as they come into `out` (padded RGB888, already sized) with the filter of
// resizeInto(), keeping only the source rows the filter still needs: a picture can be resized
// while it is being decoded, without ever being whole in memory.
class RowResizer final : public RowSink {
public:
    RowResizer();
    ~RowResizer() override;
    // `window` holds the source rows in use. False when its memory cannot be had.
    bool start(QSize source, QImage &out, ScratchBuffer &window, VectorUnits units = VectorUnits::Auto);
    uchar *nextRow() override;
    void rowDone() override;
    // Every row of `out` is written.
    bool complete() const;

private:
    void emit(int y);

    std::unique_ptr<detail::FilterAxis> m_vertical, m_horizontal;
    QImage *m_out = nullptr;
    uchar *m_window = nullptr;
    qsizetype m_stride = 0;
    int m_slots = 1;    // source rows held
    int m_width = 0;    // of the source
    int m_received = 0; // source rows so far
    int m_written = 0;  // output rows so far
    bool m_vector = false;
    std::vector<const uchar *> m_rows; // the rows of one output row
};

// Averages every factor x factor block of the rows as they come (see boxShrink()) and hands
// each averaged row on.
class BoxRows final : public RowSink {
public:
    // `memory` holds one incoming row. False when it cannot be had.
    bool start(QSize source, int factor, RowSink &next, ScratchBuffer &memory);
    uchar *nextRow() override { return m_row; }
    void rowDone() override;

private:
    RowSink *m_next = nullptr;
    uchar *m_row = nullptr;
    std::vector<quint32> m_sums; // per source column and channel, over the rows of a block
    QSize m_source, m_out;
    int m_factor = 1;
    int m_y = 0;     // source rows so far
    int m_block = 0; // output rows so far
};

// Resizes an RGB888 image whose rows are padded as rgbImageIn() makes them into `out` (same
// form, already sized) with a Lanczos filter (three lobes, widened over the covered area when
// shrinking); never a nearest-neighbour stretch. `window` holds the rows between the two passes.
// False when its memory cannot be had.
bool resizeInto(const QImage &source, QImage &out, ScratchBuffer &window,
                VectorUnits units = VectorUnits::Auto);

// The integer factor by which an exact box average first brings `source` to within twice
// `target` each way, so that the Lanczos filter after it stays short; 1 when it is close already.
int boxFactor(QSize source, QSize target);

// Averages every factor x factor block of `source` (padded RGB888) into `out` (padded RGB888 of
// the size boxShrunkSize() gives); the blocks at the right and bottom edge also take the pixels
// left over.
void boxShrink(const QImage &source, int factor, QImage &out);
QSize boxShrunkSize(QSize source, int factor);

// Any image to exactly `size`, as an RGB888 image of its own. A null image when the memory for
// the result cannot be had.
QImage resizeExact(const QImage &image, QSize size);

} // namespace vtm
