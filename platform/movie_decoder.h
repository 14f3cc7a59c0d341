#pragma once
// Reads the pictures or the sound of a local movie file with FFmpeg (libavformat, libavcodec,
// libswscale, libswresample). One decoder reads one kind of media, so that a player can pull
// pictures by the clock and sound by its buffer without holding the other's packets.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// One decoded picture: opaque RGBA, rows top first, width × 4 bytes a row.
struct MovieFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    double time = 0; ///< seconds from the start of the movie
};

class MovieDecoder {
public:
    enum class Media { Video, Audio };
    enum class Status {
        Ok,    ///< a picture or a chunk of sound was read
        End,   ///< the stream ended normally
        Error, ///< the file is damaged or cannot be decoded; the error text says why
    };

    /// Pictures wider or higher than this are refused, whatever the file declares.
    static constexpr int kMaxDimension = 2048; ///< pixels
    /// Pictures are scaled to at most this size a side.
    static constexpr int kMaxPictureSize = 4096; ///< pixels
    /// Sound comes out as interleaved stereo floats at this rate.
    static constexpr int kAudioRate = 44100; ///< frames per second
    /// Frame rates outside [1, kMaxFrameRate] are taken as 30.
    static constexpr double kMaxFrameRate = 120;

    /// Opens the local file at `path` and its main stream of `media`. Null, with `error` set, when the
    /// file is missing, is not a movie of the mp4 family, has no such stream, has no decoder for it,
    /// or declares sizes out of range. Only the "file" protocol is allowed.
    static std::unique_ptr<MovieDecoder> open(const std::string& path, Media media, std::string& error);
    /// Opens the main stream of `media` in the file `other` reads, reading the file once for both: the
    /// packets of each wait for it while the other reads ahead. Null, with `error` set, as `open`, or
    /// when `other` reads that kind of media or has read anything yet.
    static std::unique_ptr<MovieDecoder> openAlongside(MovieDecoder& other, Media media, std::string& error);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    Media media() const;
    int width() const;        ///< pixels, as declared (Video)
    int height() const;       ///< pixels, as declared (Video)
    double frameRate() const; ///< frames per second (Video)
    double duration() const;  ///< seconds as the file declares them; 0 when unknown

    /// Pictures come out scaled to `width` × `height` pixels (the size they fill on screen, so that
    /// they are drawn pixel for pixel); 0 × 0, or a size out of range, gives the movie's own size.
    void setPictureSize(int width, int height);
    /// The order of a converted picture's four bytes a pixel, from the lowest address: the alpha byte is
    /// always opaque.
    enum class PixelOrder {
        RGBA, ///< as GL takes textures
        BGRA, ///< as an X11 window's 32-bit pixels lie in memory
    };
    /// Bytes a buffer for convertPicture needs past a picture's last pixel to be written in place.
    static constexpr std::size_t kPicturePadding = 64;

    /// Decodes the next picture and holds it, unconverted, in place of the one held before; `time`
    /// gets its seconds from the start of the movie. A picture whose size changes mid-stream is
    /// checked against the limits again.
    Status decodeVideoFrame(double& time, std::string& error);
    /// The size convertPicture writes the held picture at (0 × 0 when none is held).
    int pictureWidth() const;
    int pictureHeight() const;
    /// Writes the held picture into `out` (`bytes` long, at least pictureWidth × pictureHeight × 4):
    /// opaque pixels in `order`, rows top first, pictureWidth × 4 bytes a row. With kPicturePadding
    /// bytes to spare the scaler writes straight into it. The picture stays held.
    Status convertPicture(std::uint8_t* out, std::size_t bytes, std::string& error,
                          PixelOrder order = PixelOrder::RGBA);
    /// The next picture, decoded and converted into `frame`.
    Status readVideoFrame(MovieFrame& frame, std::string& error);
    /// Appends the next decoded chunk of sound (interleaved stereo floats at kAudioRate) to `out`.
    Status readAudio(std::vector<float>& out, std::string& error);

private:
    struct Reader;
    struct Impl;
    static std::unique_ptr<MovieDecoder> openStream(std::shared_ptr<Reader> reader, Media media, std::string& error);
    explicit MovieDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace platform
