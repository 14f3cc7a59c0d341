/*
 * Turns a JPEG in memory into grey or RGBA pixels through libjpeg, whose errors come back by
 * longjmp. decodeJPEG makes a DecodeState on the heap, installs the error callbacks and calls run,
 * which reads the header, checks the limits and decodes row by row into the state's image. The
 * reason for a failure is either refusal, set by run itself, or message, set by the callbacks
 * before they jump. decodeJPEG releases libjpeg's memory on both paths and hands the image over
 * only after success.
 */
#include "platform/jpeg_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>

namespace platform {
namespace {

constexpr JDIMENSION kMaxDimension = 16384;
constexpr std::size_t kMaxPixelBytes = std::size_t(256) << 20;
// A progressive file with thousands of tiny scans costs minutes of decoding; real files have a dozen.
constexpr int kMaxScans = 256;

// libjpeg's default error handler calls exit(); this one jumps back to the decoder with the message.
struct ErrorManager {
    // Must stay the first member: libjpeg hands the callbacks a pointer to this base, and they
    // cast it back to the whole ErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
};

void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->base.format_message(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are not printed; data that ends early is remembered so that the load fails rather than
// returning an image padded with grey.
void onMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are dropped.
    if (level < 0) {
        ++err->base.num_warnings;
        if (err->base.msg_code == JWRN_JPEG_EOF)
            err->truncated = true;
    }
}

// libjpeg calls this while it works, also inside jpeg_start_decompress, where it reads in all the
// scans of a progressive file; the limit therefore stops such a file before its first row comes
// out. Scan 256 still passes, 257 does not.
void onProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans in JPEG");
        longjmp(err->jump, 1);
    }
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    RasterImage image;
    std::vector<std::uint8_t> row;
    std::string refusal;
};

// Kept free of C++ objects of its own so that a longjmp out of libjpeg skips no destructor; everything
// that outlives the jump lives in *s.
bool run(DecodeState* s, const unsigned char* data, std::size_t size) {
    // Errors in the libjpeg calls below, and the scan limit, land here a second time with a
    // nonzero value; err.message is filled by then.
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    s->progress.progress_monitor = onProgress;
    s->cinfo.progress = &s->progress;
    jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s->cinfo, TRUE);

    int channels = 0;
    switch (s->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        s->cinfo.out_color_space = JCS_GRAYSCALE;
        channels = 1;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        // libjpeg gives three bytes a pixel here, but four are stored: the row loop adds the
        // alpha.
        s->cinfo.out_color_space = JCS_RGB;
        channels = 4;
        break;
    default:
        s->refusal = "unsupported JPEG colour space (CMYK, YCCK or unknown)";
        return false;
    }
    // Checked before decoding starts and before the pixels are allocated. A grey image of 16384 ×
    // 16384 takes exactly 256 MB and passes; the same size in colour would take 1 GB and is
    // refused, though each side is in range.
    if (s->cinfo.image_width == 0 || s->cinfo.image_height == 0 || s->cinfo.image_width > kMaxDimension ||
        s->cinfo.image_height > kMaxDimension ||
        std::size_t(s->cinfo.image_width) * s->cinfo.image_height * channels > kMaxPixelBytes) {
        s->refusal = "JPEG too large";
        return false;
    }
    jpeg_start_decompress(&s->cinfo);
    const std::size_t width = s->cinfo.output_width;
    const std::size_t height = s->cinfo.output_height;
    const int components = s->cinfo.output_components;
    if (components != (channels == 1 ? 1 : 3)) {
        s->refusal = "unexpected JPEG component count";
        return false;
    }
    s->image.width = int(width);
    s->image.height = int(height);
    s->image.channels = channels;
    s->image.pixels.resize(width * height * channels);
    s->row.resize(width * components);
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        const std::size_t y = s->cinfo.output_scanline;
        JSAMPROW rows[1] = {s->row.data()};
        if (jpeg_read_scanlines(&s->cinfo, rows, 1) != 1)
            break;
        std::uint8_t* dest = s->image.pixels.data() + y * width * channels;
        if (channels == 1) {
            std::copy(s->row.begin(), s->row.end(), dest);
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                dest[x * 4] = s->row[x * 3];
                dest[x * 4 + 1] = s->row[x * 3 + 1];
                dest[x * 4 + 2] = s->row[x * 3 + 2];
                dest[x * 4 + 3] = 255;
            }
        }
    }
    if (s->cinfo.output_scanline < s->cinfo.output_height) {
        s->refusal = "JPEG data ends early";
        return false;
    }
    jpeg_finish_decompress(&s->cinfo);
    // When the data runs out, libjpeg only warns and supplies an end marker of its own, so every
    // row can arrive from a cut file; the flag set by onMessage catches that.
    if (s->err.truncated) {
        s->refusal = "JPEG data ends early";
        return false;
    }
    return true;
}

} // namespace

bool decodeJPEG(const void* data, std::size_t size, RasterImage& out, std::string* error) {
    if (!data || size < 4) {
        if (error)
            *error = "not a JPEG file";
        return false;
    }
    auto state = std::make_unique<DecodeState>();
    state->cinfo.err = jpeg_std_error(&state->err.base);
    state->err.base.error_exit = onError;
    state->err.base.emit_message = onMessage;
    state->err.base.output_message = [](j_common_ptr) {};
    const bool ok = run(state.get(), static_cast<const unsigned char*>(data), size);
    // Needed after a failure too, as the jump leaves libjpeg's memory allocated. make_unique
    // zeroed cinfo, and libjpeg skips a null memory manager, so this also holds when creating the
    // decoder failed.
    jpeg_destroy_decompress(&state->cinfo);
    if (!ok) {
        if (error)
            *error = !state->refusal.empty() ? state->refusal
                                             : (state->err.message[0] ? state->err.message : "invalid JPEG");
        return false;
    }
    out = std::move(state->image);
    return true;
}

} // namespace platform
