#include "jpegstream.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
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

void cmykRowToRgb(const uchar *s, int width, bool inverted, uchar *d)
{
    // CMYK as Photoshop writes it (Adobe marker) is stored inverted; convert naively, as the
    // profile of a CMYK picture cannot be applied here.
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

bool decodeInto(std::FILE *file, int reduction, bool adobeInverted, PictureRows &rows, ErrorManager &err,
                bool &outOfMemory)
{
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    progress.progress_monitor = limitScans;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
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
        if (cmyk)
            cmykRowToRgb(cmykRow[0], int(info.output_width), adobeInverted, line);
        rows.rowDone();
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

JpegStreamResult decodeJpegFile(const QString &path, int reduction, bool adobeInverted, PictureRows &rows)
{
    JpegStreamResult result;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
        std::fopen(QFile::encodeName(path).constData(), "rb"), std::fclose);
    if (!file) {
        result.status = JpegStreamResult::Status::CannotOpen;
        return result;
    }
    ErrorManager err;
    bool outOfMemory = false;
    if (!decodeInto(file.get(), reduction, adobeInverted, rows, err, outOfMemory)) {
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
