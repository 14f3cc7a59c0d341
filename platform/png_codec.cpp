/*
 * Converts between PNG bytes and RasterImage pixels entirely in memory; only encodePNG touches the
 * disk, handing finished bytes to writeFileAtomically. Both decoders share one routine that checks
 * the signature, reads the header, settles the row layout, allocates, and only then reads pixels.
 * libpng reports failure by jumping back to a setjmp point, so each direction keeps a state struct
 * that its callbacks reach through libpng's pointers and that still holds the message after the
 * jump. Results are built in locals and moved to the caller last, so a failure leaves the caller's
 * output as it was.
 */
#include "platform/png_codec.h"

#include "platform/private_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// No image of the game comes near these; they keep a forged header from asking for gigabytes.
constexpr png_uint_32 kMaxDimension = 16384;
// 256 MiB, a tighter bound than the two sides alone give: 16384 x 16384 RGBA would pass the
// dimension check yet need 1 GiB.
constexpr std::size_t kMaxPixelBytes = std::size_t(256) << 20;

// Everything that must survive a longjmp out of libpng lives here, reached through a pointer that
// libpng also holds, so none of it sits in a register that the jump would discard.
struct ReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Never exceeds size, which is what keeps the subtraction in readFromMemory from wrapping.
    std::size_t cursor = 0;
    std::string message;
    RasterImage image;
    std::vector<png_bytep> rows;
};

struct WriteState {
    std::vector<std::uint8_t>* out = nullptr;
    std::string message;
};

void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    if (state)
        state->message = message ? message : "libpng error";
    // libpng requires that an error handler never return; this lands at the setjmp in decode.
    png_longjmp(png, 1);
}

// Separate from onError because the error pointer of a write struct is a WriteState, and the cast
// must match what was passed at creation.
void onWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state)
        state->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

// Replaces libpng's default of printing warnings to stderr; a warning does not stop the work.
void onWarning(png_structp, png_const_charp) {}

// Hands out the in-memory file in order; asking for more than is left is an error, never a read past the end.
void readFromMemory(png_structp png, png_bytep dest, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Compared with what remains rather than by adding to the cursor, which could overflow. With
    // size 100 and cursor 90, a request for 12 bytes exceeds the 10 left and fails.
    if (length > state->size - state->cursor)
        png_error(png, "PNG data ends early");
    std::memcpy(dest, state->data + state->cursor, length);
    state->cursor += length;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

// Passing null instead would select libpng's default flush, which treats the I/O pointer as a
// FILE.
void flushNothing(png_structp) {}

void setError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

bool decode(const void* data, std::size_t size, RasterImage& out, std::string* error, bool expandToRGBA) {
    // The size test comes first because png_sig_cmp reads 8 bytes. The cursor stays at 0, so
    // libpng reads the signature again itself.
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
        setError(error, "not a PNG file");
        return false;
    }
    ReadState state;
    state.data = static_cast<const std::uint8_t*>(data);
    state.size = size;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png) {
        setError(error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        setError(error, "out of memory");
        return false;
    }
    // Must come before the first call below that can raise an error, since each of them jumps back
    // here. png and info are set before this point and not changed until they are destroyed, so
    // their values are still defined after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        setError(error, state.message);
        return false;
    }
    png_set_read_fn(png, &state, readFromMemory);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    int channels = 0;
    if (expandToRGBA) {
        // Expansion turns palette entries into RGB, widens grey below 8 bits and turns a
        // transparency chunk into alpha. Opaque alpha (0xff) is then added only where no alpha
        // exists, so every input ends at 4 channels of 8 bits.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        channels = 4;
    } else {
        if (depth == 8) {
            switch (colorType) {
            case PNG_COLOR_TYPE_GRAY:
                channels = 1;
                break;
            case PNG_COLOR_TYPE_RGB:
                channels = 3;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                channels = 2;
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                channels = 4;
                break;
            default:
                break;
            }
        }
        // Still 0 for a palette image or any depth other than 8. This is an ordinary return, not a
        // jump, so the structs are freed here.
        if (channels == 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            setError(error, "unsupported PNG: bit depth " + std::to_string(depth) + ", colour type " +
                                std::to_string(colorType));
            return false;
        }
    }
    png_set_interlace_handling(png);
    // Applies the transforms requested above, so they must all be set by now; png_get_rowbytes
    // reports the transformed size only after this.
    png_read_update_info(png, info);

    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    // The row size must equal the tight layout, or libpng would write rows that overlap or run
    // past the buffer. The product cannot overflow, as the sides are capped at 16384. An 8192 x
    // 8192 RGBA image is exactly 256 MiB and still passes.
    if (png_get_rowbytes(png, info) != rowBytes || rowBytes * height > kMaxPixelBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        setError(error, "PNG too large or of an unexpected layout");
        return false;
    }
    state.image.width = int(width);
    state.image.height = int(height);
    state.image.channels = channels;
    state.image.pixels.resize(rowBytes * height);
    state.rows.resize(height);
    // These pointers go into the pixel buffer, so it must not be resized from here on.
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = state.image.pixels.data() + rowBytes * y;
    png_read_image(png, state.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    out = std::move(state.image);
    return true;
}

} // namespace

bool decodePNG(const void* data, std::size_t size, RasterImage& out, std::string* error) {
    return decode(data, size, out, error, false);
}

bool decodePNGToRGBA(const void* data, std::size_t size, RasterImage& out, std::string* error) {
    return decode(data, size, out, error, true);
}

namespace {

// Kept free of C++ objects so that a longjmp out of libpng skips no destructor.
bool writeRows(png_structp png, png_infop info, WriteState* state, const RasterImage& image,
               png_bytep* rows) {
    // Indexed by channels - 1, so 3 channels pick RGB; the caller has already checked the range 1
    // to 4.
    static const int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                      PNG_COLOR_TYPE_RGB_ALPHA};
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, state, writeToMemory, flushNothing);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 kColorTypes[image.channels - 1], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng only borrows the row pointers; they must outlive png_write_png, which takes the
    // pixels from info.
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

bool encodePNGToMemory(const RasterImage& image, std::vector<std::uint8_t>& out, std::string* error) {
    // Guards both the colour type lookup and the row pointers. A 4 x 2 RGB image needs at least 24
    // bytes; a longer buffer is accepted and its tail ignored.
    if (image.width <= 0 || image.height <= 0 || image.channels < 1 || image.channels > 4 ||
        image.pixels.size() < std::size_t(image.width) * image.height * image.channels) {
        setError(error, "invalid image for PNG encoding");
        return false;
    }
    WriteState state;
    std::vector<std::uint8_t> bytes;
    state.out = &bytes;
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + std::size_t(y) * image.width * image.channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onWriteError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null if either creation failed, so writeRows is skipped; the destroy call below
    // accepts null structs.
    const bool ok = info && writeRows(png, info, &state, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        // An empty message means that no libpng error was recorded, which leaves a failed
        // allocation of the structs.
        setError(error, state.message.empty() ? "out of memory" : state.message);
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool encodePNG(const std::string& path, const RasterImage& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // Encoding finishes before the path is touched, so a bad image leaves an existing file alone.
    // The mode below applies only to a new file; an existing regular file keeps its permissions.
    if (!encodePNGToMemory(image, bytes, error))
        return false;
    // Pictures are for looking at with other programs: readable by all, like the player's other pictures.
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               error, "", 0644);
}

} // namespace platform
