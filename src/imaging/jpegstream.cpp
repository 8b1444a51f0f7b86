// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegstream.h"

#include "blockpool.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace vtm {
namespace {

// As many scans as a sane progressive file has; more only burn time (a known denial of service).
constexpr int kMaxScans = 500;

// libjpeg ends a call through error_exit; ours jumps back into decodeInto(), which is written so
// that nothing with a destructor lives between its setjmp and the jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

void errorExit(j_common_ptr info)
{
    auto *e = reinterpret_cast<ErrorManager *>(info->err);
    info->err->format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings: a file cut off inside the pixel data decodes with its missing part grey and is
// refused afterwards; stray bytes between segments leave the picture whole.
void emitMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager *>(info->err)->truncated = true;
}

void limitScans(j_common_ptr info)
{
    auto *d = reinterpret_cast<j_decompress_ptr>(info);
    if (info->is_decompressor && d->input_scan_number > kMaxScans) {
        auto *e = reinterpret_cast<ErrorManager *>(info->err);
        std::snprintf(e->message, sizeof e->message, "more than %d scans", kMaxScans);
        std::longjmp(e->jump, 1);
    }
}

// A progressive picture's coefficients are held whole while its scans arrive: tens to hundreds of
// megabytes per picture. They are taken from the block pool instead of libjpeg's own memory, so the
// next picture reuses pages already faulted in. libjpeg reaches them only through the three
// methods below; its own memory manager keeps everything else.
struct WholeImageArray {
    JBLOCKARRAY rows = nullptr;
    JDIMENSION rowCount = 0;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION firstUnwritten = 0; // rows from here on hold what the block's last user left
    WholeImageArray *next = nullptr;
};

struct CoefficientMemory {
    void (*realizeOthers)(j_common_ptr) = nullptr;
    WholeImageArray *arrays = nullptr;
    PooledBlock block;

    CoefficientMemory() = default;
    CoefficientMemory(const CoefficientMemory &) = delete;
    CoefficientMemory &operator=(const CoefficientMemory &) = delete;
    ~CoefficientMemory() { returnPooledBlock(block); }
};

CoefficientMemory &coefficientMemory(j_common_ptr info)
{
    return *static_cast<CoefficientMemory *>(info->client_data);
}

jvirt_barray_ptr requestWholeImage(j_common_ptr info, int pool, boolean, JDIMENSION blocksPerRow,
                                   JDIMENSION rowCount, JDIMENSION)
{
    if (pool != JPOOL_IMAGE)
        ERREXIT1(info, JERR_BAD_POOL_ID, pool);
    auto *array =
        static_cast<WholeImageArray *>(info->mem->alloc_small(info, JPOOL_IMAGE, sizeof(WholeImageArray)));
    *array = WholeImageArray{};
    array->rowCount = rowCount;
    array->blocksPerRow = blocksPerRow;
    CoefficientMemory &memory = coefficientMemory(info);
    array->next = memory.arrays;
    memory.arrays = array;
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void realizeWholeImages(j_common_ptr info)
{
    CoefficientMemory &memory = coefficientMemory(info);
    memory.realizeOthers(info);
    if (!memory.arrays)
        return;
    if (memory.block.data)
        ERREXIT(info, JERR_VIRTUAL_BUG);
    std::size_t total = 0;
    for (const WholeImageArray *a = memory.arrays; a; a = a->next) {
        std::size_t bytes = 0;
        if (__builtin_mul_overflow(std::size_t(a->rowCount), std::size_t(a->blocksPerRow) * sizeof(JBLOCK),
                                   &bytes) ||
            __builtin_add_overflow(total, bytes, &total))
            ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    memory.block = takePooledBlock(total);
    if (!memory.block.data)
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    auto *next = reinterpret_cast<JBLOCKROW>(memory.block.data);
    for (WholeImageArray *a = memory.arrays; a; a = a->next) {
        a->rows = static_cast<JBLOCKARRAY>(info->mem->alloc_large(
            info, JPOOL_IMAGE, std::max<std::size_t>(1, a->rowCount) * sizeof(JBLOCKROW)));
        for (JDIMENSION y = 0; y < a->rowCount; ++y, next += a->blocksPerRow)
            a->rows[y] = next;
    }
}

// As libjpeg's own: a writer goes on where it stopped, a reader may look ahead; whatever is read
// or written for the first time is cleared, so no coefficient of an earlier picture shows through.
JBLOCKARRAY accessWholeImage(j_common_ptr info, jvirt_barray_ptr handle, JDIMENSION start, JDIMENSION count,
                             boolean writable)
{
    auto *array = reinterpret_cast<WholeImageArray *>(handle);
    if (!array->rows || count > array->rowCount || start > array->rowCount - count)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    const JDIMENSION end = start + count;
    if (array->firstUnwritten < end) {
        JDIMENSION from = array->firstUnwritten;
        if (from < start) {
            if (writable)
                ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
            from = start;
        }
        if (writable)
            array->firstUnwritten = end;
        std::memset(array->rows[from], 0, std::size_t(end - from) * array->blocksPerRow * sizeof(JBLOCK));
    }
    return array->rows + start;
}

void keepCoefficientsInThePool(jpeg_decompress_struct &info, CoefficientMemory &memory)
{
    info.client_data = &memory;
    memory.realizeOthers = info.mem->realize_virt_arrays;
    info.mem->request_virt_barray = requestWholeImage;
    info.mem->realize_virt_arrays = realizeWholeImages;
    info.mem->access_virt_barray = accessWholeImage;
}

void cmykRowToRgb(const uchar *s, int width, bool inverted, uchar *d)
{
    // CMYK as Photoshop writes it (Adobe marker) is stored inverted; without a profile to read
    // it through, convert naively.
    for (int x = 0; x < width; ++x, s += 4, d += 3) {
        int c = s[0], m = s[1], y = s[2], k = s[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        d[0] = uchar(c * k / 255);
        d[1] = uchar(m * k / 255);
        d[2] = uchar(y * k / 255);
    }
}

bool decodeInto(std::FILE *file, int reduction, bool adobeInverted, const ColourTransform *cmykColour,
                PictureRows &rows, ErrorManager &err, CoefficientMemory &coefficients, bool &outOfMemory)
{
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    progress.progress_monitor = limitScans;
    if (setjmp(err.jump)) {
        outOfMemory = err.pub.msg_code == JERR_OUT_OF_MEMORY;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    keepCoefficientsInThePool(info, coefficients);
    info.progress = &progress;
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = unsigned(reduction);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (reduction > 1) {
        // Reduced pictures are shrunk further afterwards, so the faster IDCT and chroma
        // upsampling cost nothing visible.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(&info);
    if (!rows.begin(QSize(int(info.output_width), int(info.output_height)))) {
        outOfMemory = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                          info.output_width * 4, 1)
                              : nullptr;
    while (info.output_scanline < info.output_height) {
        uchar *line = rows.nextRow();
        JSAMPROW row = cmyk ? cmykRow[0] : line;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (cmyk && cmykColour)
            cmykColour->apply(cmykRow[0], line, int(info.output_width));
        else if (cmyk)
            cmykRowToRgb(cmykRow[0], int(info.output_width), adobeInverted, line);
        rows.rowDone();
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

JpegStreamResult decodeJpegFile(const QString &path, int reduction, bool adobeInverted,
                                const ColourTransform *cmyk, PictureRows &rows)
{
    JpegStreamResult result;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
        std::fopen(QFile::encodeName(path).constData(), "rb"), std::fclose);
    if (!file) {
        result.status = JpegStreamResult::Status::CannotOpen;
        return result;
    }
    ErrorManager err;
    CoefficientMemory coefficients; // handed back only once libjpeg has let go of it
    bool outOfMemory = false;
    if (!decodeInto(file.get(), reduction, adobeInverted, cmyk, rows, err, coefficients, outOfMemory)) {
        result.status =
            outOfMemory ? JpegStreamResult::Status::OutOfMemory : JpegStreamResult::Status::Damaged;
        result.detail = QString::fromLocal8Bit(err.message);
        return result;
    }
    if (err.truncated)
        result.status = JpegStreamResult::Status::Truncated;
    return result;
}

} // namespace vtm
