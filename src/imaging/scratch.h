// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

namespace vtm {

// Memory a worker keeps from one picture to the next: grown when a picture needs more, never
// shrunk, so its pages are faulted in and zeroed once per run rather than once per picture.
// Large blocks ask the kernel for huge pages.
class ScratchBuffer {
public:
    // At least `bytes`, 64-byte aligned; the contents are not kept. Null when the memory
    // cannot be had (the buffer then holds nothing).
    uchar *reserve(std::size_t bytes);
    std::size_t capacity() const { return m_capacity; }

private:
    struct Free {
        void operator()(uchar *p) const;
    };
    std::unique_ptr<uchar, Free> m_data;
    std::size_t m_capacity = 0;
};

// Bytes per row of an RGB888 picture whose rows the vector loops may read and write 32 bytes
// past their last pixel.
qsizetype paddedRowBytes(int width);

// An RGB888 image over the buffer's memory, rows padded as above. It stays valid until the
// buffer is reserved again; a null image when the memory cannot be had.
QImage rgbImageIn(ScratchBuffer &buffer, QSize size);

// Takes a picture's rows one after another, top to bottom, so that whoever makes them need not
// hold the whole picture.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Room for the next row: its RGB888 pixels and the padding of paddedRowBytes().
    virtual uchar *nextRow() = 0;
    // The row nextRow() gave is filled.
    virtual void rowDone() = 0;
};

// Takes a decoded picture's rows, told its size before the first.
class PictureRows : public RowSink {
public:
    // False when the memory for a picture of this size cannot be had: the decoder then stops.
    virtual bool begin(QSize size) = 0;
};

// Rows into an image made by rgbImageIn(), top to bottom.
class ImageRows final : public RowSink {
public:
    explicit ImageRows(QImage &image) : m_image(image) {}
    uchar *nextRow() override { return m_image.scanLine(m_y); }
    void rowDone() override { ++m_y; }
    bool complete() const { return m_y == m_image.height(); }

private:
    QImage &m_image;
    int m_y = 0;
};

} // namespace vtm
