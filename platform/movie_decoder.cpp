#include "platform/movie_decoder.h"

#include "platform/log.h"

#include "platform/ffmpeg_library.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <sys/stat.h>

namespace platform {

namespace {

/// FFmpeg, loaded: only used while a decoder (or `MovieDecoder::open`) holds it.
const FfmpegLibrary& ff() {
    return *FfmpegLibrary::loaded();
}

// Limits on what a file may declare: beyond them nothing is allocated, the file is refused.
constexpr int kMaxChannels = 8;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
// One decoded chunk of sound never holds more frames than this (a few seconds at any rate).
constexpr int kMaxAudioFrameSamples = 1 << 18;
// The container formats a movie may be in: the mp4 family ("m4v", "mp4", "mov").
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2";
// The scaler writes whole vector registers: its rows start on this alignment and it may write up to
// this many bytes past a row's last pixel, so the picture it fills is padded on both counts.
constexpr int kScalerAlign = 64;
static_assert(MovieDecoder::kPicturePadding >= kScalerAlign);

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    ff().av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg's own messages (errors only) go to the platform log, one line each.
void forwardLog(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    char line[512];
    int prefix = 1;
    ff().av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) {
        line[--n] = '\0';
    }
    if (n > 0) {
        log(LogLevel::Warning, "movie: ffmpeg: %s", line);
    }
}

/// Set at every open: the libraries, and with them the setting, may have been unloaded since the last.
void installLogForwarding() {
    ff().av_log_set_level(AV_LOG_ERROR);
    ff().av_log_set_callback(forwardLog);
}

/// Appends `f` to `out` as interleaved stereo when it is float sound at the mix rate in one or two
/// channels, mixed as FFmpeg's resampler mixes it (one channel goes to both sides 3 dB down); false,
/// with nothing appended, for any other sound.
bool appendStereo(const AVFrame& f, std::vector<float>& out) {
    const int channels = f.ch_layout.nb_channels;
    const bool planar = f.format == AV_SAMPLE_FMT_FLTP;
    if (f.sample_rate != MovieDecoder::kAudioRate || (!planar && f.format != AV_SAMPLE_FMT_FLT))
        return false;
    if (channels == 2) {
        const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const bool unnamed = f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC; // taken as left and right
        if (!unnamed && ff().av_channel_layout_compare(&f.ch_layout, &stereo) != 0)
            return false;
    } else if (channels != 1) {
        return false;
    }
    const std::size_t n = std::size_t(f.nb_samples);
    const std::size_t at = out.size();
    out.resize(at + 2 * n);
    float* to = out.data() + at;
    const auto* first = reinterpret_cast<const float*>(f.extended_data[0]);
    if (channels == 1) {
        const float level = float(M_SQRT1_2);
        for (std::size_t i = 0; i < n; ++i)
            to[2 * i] = to[2 * i + 1] = first[i] * level;
    } else if (planar) {
        const auto* second = reinterpret_cast<const float*>(f.extended_data[1]);
        for (std::size_t i = 0; i < n; ++i) {
            to[2 * i] = first[i];
            to[2 * i + 1] = second[i];
        }
    } else {
        std::memcpy(to, first, 2 * n * sizeof(float));
    }
    return true;
}

/// Whether the file's index says all that decoding its main stream of `type` needs (the mp4 family's
/// does): the codec, a picture's size and rate or the sound's rate and channels; or that there is no
/// such stream. Only when it does not are the first packets read, and a decoder of every stream's
/// kind opened, to find out: those decoders' tables and pictures would otherwise be freed in among
/// the movie's own, some 0.4 MB left resident while it plays.
bool declaresEnough(AVFormatContext& format, AVMediaType type) {
    const int index = ff().av_find_best_stream(&format, type, -1, -1, nullptr, 0);
    if (index == AVERROR_STREAM_NOT_FOUND)
        return true;
    if (index < 0)
        return false;
    const AVStream& stream = *format.streams[index];
    const AVCodecParameters& par = *stream.codecpar;
    if (par.codec_id == AV_CODEC_ID_NONE)
        return false;
    if (type == AVMEDIA_TYPE_AUDIO)
        return par.sample_rate > 0 && par.ch_layout.nb_channels > 0;
    auto valid = [](AVRational rate) { return rate.num > 0 && rate.den > 0; };
    return par.width > 0 && par.height > 0 && (valid(stream.avg_frame_rate) || valid(stream.r_frame_rate));
}

// Packets of one stream kept while another stream's decoder reads ahead: never more than this.
constexpr std::size_t kMaxQueuedBytes = 16u << 20;
// What a decoder reads when its stream's packets outgrew kMaxQueuedBytes.
constexpr int kTooFarApart = FFERRTAG('F', 'A', 'R', '!');

} // namespace

/// The file, read once for every decoder opened on it: the packets of each decoder's stream wait in
/// its queue while another decoder reads past them.
struct MovieDecoder::Reader {
    /// Keeps FFmpeg loaded while the file is open (members go after the destructor's body).
    std::shared_ptr<const FfmpegLibrary> library;
    AVFormatContext* format = nullptr;
    struct Queue {
        int stream = -1;
        std::deque<AVPacket*> packets;
        std::size_t bytes = 0;
        bool overflowed = false;
    };
    std::vector<Queue> queues; ///< one for each decoder reading
    bool started = false;      ///< a packet has been read
    int failure = 0;           ///< what reading ended with (AVERROR_EOF at the end of the file)

    ~Reader() {
        for (Queue& q : queues)
            drop(q);
        ff().avformat_close_input(&format);
    }

    void drop(Queue& q) {
        for (AVPacket* p : q.packets)
            ff().av_packet_free(&p);
        q.packets.clear();
        q.bytes = 0;
    }

    Queue* queueOf(int stream) {
        for (Queue& q : queues)
            if (q.stream == stream)
                return &q;
        return nullptr;
    }

    /// Reads `stream` from now on; only streams someone reads are demuxed at all.
    void add(int stream) {
        queues.push_back(Queue{stream, {}, 0, false});
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = queueOf(int(i)) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    /// No more of `stream` is read: its decoder ended or went.
    void remove(int stream) {
        for (auto it = queues.begin(); it != queues.end(); ++it) {
            if (it->stream == stream) {
                drop(*it);
                queues.erase(it);
                format->streams[stream]->discard = AVDISCARD_ALL;
                return;
            }
        }
    }

    /// The next packet of `stream` into `packet`: 0, AVERROR_EOF at the end of the file, or an error.
    int read(int stream, AVPacket* packet) {
        Queue* own = queueOf(stream);
        if (own == nullptr)
            return AVERROR_EOF;
        if (!own->packets.empty()) {
            AVPacket* next = own->packets.front();
            own->packets.pop_front();
            own->bytes -= std::size_t(next->size);
            ff().av_packet_move_ref(packet, next);
            ff().av_packet_free(&next);
            return 0;
        }
        if (own->overflowed)
            return kTooFarApart;
        while (failure == 0) {
            started = true;
            const int r = ff().av_read_frame(format, packet);
            if (r < 0) {
                failure = r;
                break;
            }
            if (packet->stream_index == stream)
                return 0;
            Queue* other = queueOf(packet->stream_index);
            if (other == nullptr || other->overflowed) {
                ff().av_packet_unref(packet);
                continue;
            }
            AVPacket* kept = ff().av_packet_alloc();
            if (kept == nullptr || other->bytes + std::size_t(packet->size) > kMaxQueuedBytes) {
                // That stream's decoder lags too far behind: it stops, rather than this one.
                ff().av_packet_free(&kept);
                ff().av_packet_unref(packet);
                drop(*other);
                other->overflowed = true;
                continue;
            }
            ff().av_packet_move_ref(kept, packet);
            other->bytes += std::size_t(kept->size);
            other->packets.push_back(kept);
        }
        return failure;
    }
};

struct MovieDecoder::Impl {
    /// Keeps FFmpeg loaded while anything of it is held here (members go after the destructor's body).
    std::shared_ptr<const FfmpegLibrary> library;
    Media media = Media::Video;
    std::shared_ptr<Reader> reader; ///< shared with a decoder of the file's other stream
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;  ///< seconds per stream tick
    double startTime = 0; ///< seconds of the container's first timestamp
    double frameRate = 30;
    double duration = 0;
    bool draining = false; ///< the file ended; the decoder gives out what it still holds
    bool ended = false;
    bool reportedDamage = false;
    long long packetsRead = 0;
    long long packetsDeclared = 0; ///< by the file's index; 0 when it does not say
    bool damagedPacket = false;
    double lastTime = -1;
    bool holding = false; ///< `frame` holds a decoded picture
    int outWidth = 0;     ///< pictures come out at this size; 0: the movie's own
    int outHeight = 0;

    SwsContext* scaler = nullptr;
    std::uint8_t* picture = nullptr; ///< what the scaler fills: aligned rows of `pictureStride` bytes
    int pictureStride = 0;
    std::size_t pictureBytes = 0;
    SwsContext* upscaler = nullptr;  ///< 4:2:0 pictures scaled in their own planes first
    std::uint8_t* scaled = nullptr; ///< upscaled planes kept aside: the last rows, or all of a small picture
    std::uint8_t* scaledPlanes[4] = {};
    int scaledStrides[4] = {};
    std::size_t scaledBytes = 0;
    SwrContext* resampler = nullptr;
    AVChannelLayout resamplerLayout{};
    int resamplerRate = 0;
    int resamplerFormat = -1;

    /// Makes `picture` hold `w` × `h` RGBA pixels the way the scaler writes them; false when out of memory.
    bool reservePicture(int w, int h) {
        const int stride = (w * 4 + kScalerAlign - 1) / kScalerAlign * kScalerAlign;
        const std::size_t bytes = std::size_t(stride) * std::size_t(h) + kScalerAlign;
        if (picture && bytes <= pictureBytes) {
            pictureStride = stride;
            return true;
        }
        ff().av_free(picture);
        picture = static_cast<std::uint8_t*>(ff().av_malloc(bytes));
        pictureBytes = picture ? bytes : 0;
        pictureStride = stride;
        return picture != nullptr;
    }

    /// Makes `scaled` hold at least `bytes`; false when out of memory.
    bool reserveScaled(std::size_t bytes) {
        if (scaled && bytes <= scaledBytes)
            return true;
        ff().av_free(scaled);
        scaled = static_cast<std::uint8_t*>(ff().av_malloc(bytes));
        scaledBytes = scaled ? bytes : 0;
        return scaled != nullptr;
    }

    /// Scales the held 4:2:0 picture to `w` × `h` in its own planes, then converts those into `dst`
    /// (`bytes` long, rows of `dstStride`) with `scaler`. The planes are put in the end of `dst`
    /// itself, row by row in the order the conversion reads them: each row's slot holds its luma
    /// (with room for the scaler's overrun) and then half a row of chroma, U in even slots and V in
    /// odd ones. The conversion, going down, writes rows of 4 bytes a pixel where the slots had
    /// fewer, so it reaches the slots still to be read only in the last rows: those are copied aside
    /// first, so only they take memory of their own. (A picture too small for that has its planes
    /// aside whole.) False when out of memory.
    bool upscaleAndConvert(std::uint8_t* dst, int dstStride, std::size_t bytes, int w, int h) {
        auto aligned = [](int n) { return (n + kScalerAlign - 1) / kScalerAlign * kScalerAlign; };
        const int lumaBytes = aligned(w + kScalerAlign);
        const int slot = lumaBytes + aligned((w + 1) / 2);
        const int slots = h + (h & 1); // a U and a V slot for every chroma row
        const std::size_t band = std::size_t(slot) * std::size_t(slots) + kScalerAlign;
        // Every plane starts aligned: the slot and its luma part are whole numbers of alignments.
        auto layOut = [&](std::uint8_t* at, std::uint8_t* planes[4], int strides[4]) {
            planes[0] = at;
            planes[1] = at + lumaBytes;
            planes[2] = at + lumaBytes + slot;
            planes[3] = nullptr;
            strides[0] = slot;
            strides[1] = strides[2] = 2 * slot;
            strides[3] = 0;
        };
        std::uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
        const int outStrides[4] = {dstStride, 0, 0, 0};

        // Rows [0, split) convert where they lie: the pair of rows from 2j, with the scaler's overrun,
        // is written below slot 2j, the first of the slots it and the rows after it read.
        std::size_t offset = 0;
        int split = 0;
        if (band + kScalerAlign <= bytes && dstStride > slot) {
            const std::uintptr_t start = std::uintptr_t(dst) + bytes - band;
            offset = std::size_t(start - start % kScalerAlign - std::uintptr_t(dst));
            const long long room = (long long)offset - 2LL * dstStride - kScalerAlign;
            split = room >= 0 ? int(std::min<long long>(2 + room / (dstStride - slot), h)) & ~1 : 0;
        }
        const std::uint8_t* const* source = frame->data;
        if (split < 2) {
            if (!reserveScaled(band))
                return false;
            layOut(scaled, scaledPlanes, scaledStrides);
            ff().sws_scale(upscaler, source, frame->linesize, 0, frame->height, scaledPlanes, scaledStrides);
            ff().sws_scale(scaler, scaledPlanes, scaledStrides, 0, h, out, outStrides);
            return true;
        }
        std::uint8_t* planes[4];
        int strides[4];
        layOut(dst + offset, planes, strides);
        ff().sws_scale(upscaler, source, frame->linesize, 0, frame->height, planes, strides);
        const int tail = h - split;
        if (tail > 0) {
            // From slot `split` (a U slot: `split` is even) on, at the same alignment and strides.
            const std::size_t tailBytes = std::size_t(slot) * std::size_t(slots - split);
            if (!reserveScaled(tailBytes + kScalerAlign))
                return false;
            std::memcpy(scaled, planes[0] + std::size_t(slot) * std::size_t(split), tailBytes);
            layOut(scaled, scaledPlanes, scaledStrides);
        }
        ff().sws_scale(scaler, planes, strides, 0, split, out, outStrides);
        if (tail > 0)
            ff().sws_scale(scaler, scaledPlanes, scaledStrides, split, tail, out, outStrides);
        return true;
    }

    ~Impl() {
        ff().sws_freeContext(upscaler);
        ff().av_free(scaled);
        ff().sws_freeContext(scaler);
        ff().av_free(picture);
        ff().swr_free(&resampler);
        ff().av_channel_layout_uninit(&resamplerLayout);
        ff().av_frame_free(&frame);
        ff().av_packet_free(&packet);
        ff().avcodec_free_context(&codec);
        if (reader)
            reader->remove(stream);
    }

    /// End, or Error when the file stopped short of what its index promised (a cut file reads as
    /// its good part followed by this error).
    Status endStatus(std::string& error) const {
        if (packetsDeclared > 0 && packetsRead < packetsDeclared) {
            error = "cannot read: the file ends early (" + std::to_string(packetsRead) + " of " +
                    std::to_string(packetsDeclared) + " packets)";
            return Status::Error;
        }
        if (damagedPacket) {
            error = "cannot read: damaged packets";
            return Status::Error;
        }
        return Status::End;
    }

    /// Decodes until the decoder has a frame for us; Ok with `frame` filled, End or Error.
    Status receive(std::string& error) {
        while (true) {
            int r = ff().avcodec_receive_frame(codec, frame);
            if (r == 0) {
                if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 && !reportedDamage) {
                    // The decoder concealed damage; the picture is shown, the damage is reported once.
                    reportedDamage = true;
                    log(LogLevel::Warning, "movie: damaged data in %s stream (concealed)",
                        media == Media::Video ? "picture" : "sound");
                }
                return Status::Ok;
            }
            if (r != AVERROR_EOF && r != AVERROR(EAGAIN)) {
                error = "cannot decode: " + avError(r);
                return Status::Error;
            }
            if (r == AVERROR_EOF || draining) {
                ended = true;
                reader->remove(stream);
                return endStatus(error);
            }
            r = reader->read(stream, packet);
            if (r == AVERROR_EOF) {
                draining = true;
                ff().avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (r < 0) {
                error = r == kTooFarApart ? "cannot read: the pictures and the sound lie too far apart in the file"
                                          : "cannot read: " + avError(r);
                reader->remove(stream);
                return Status::Error;
            }
            ++packetsRead;
            if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0) {
                damagedPacket = true;
            }
            r = ff().avcodec_send_packet(codec, packet);
            ff().av_packet_unref(packet);
            if (r < 0 && r != AVERROR(EAGAIN)) {
                error = "cannot decode: " + avError(r);
                return Status::Error;
            }
        }
    }
};

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::string& path, Media media, std::string& error) {
    std::shared_ptr<const FfmpegLibrary> library = FfmpegLibrary::hold();
    if (library == nullptr) {
        error = "cannot open: FFmpeg's libraries cannot be loaded";
        return nullptr;
    }
    installLogForwarding();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open: not a regular file";
        return nullptr;
    }

    auto reader = std::make_shared<Reader>();
    reader->library = std::move(library);
    AVDictionary* options = nullptr;
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff().av_dict_set(&options, "format_whitelist", kFormats, 0);
    // The mp4 family stores whole pictures and sound chunks with their times: no parser is needed to
    // cut or time them, and the picture stream's parser alone keeps some 200 KB of tables while the
    // movie plays.
    ff().av_dict_set(&options, "fflags", "+noparse+nofillin", 0);
    int r = ff().avformat_open_input(&reader->format, path.c_str(), nullptr, &options);
    ff().av_dict_free(&options);
    if (r < 0) {
        error = "not a movie: " + avError(r);
        return nullptr;
    }
    return openStream(std::move(reader), media, error);
}

std::unique_ptr<MovieDecoder> MovieDecoder::openAlongside(MovieDecoder& other, Media media, std::string& error) {
    if (other.m->reader->started) {
        error = "cannot open: the file is already being read";
        return nullptr;
    }
    if (other.m->media == media) {
        error = "cannot open: the stream is already being read";
        return nullptr;
    }
    return openStream(other.m->reader, media, error);
}

std::unique_ptr<MovieDecoder> MovieDecoder::openStream(std::shared_ptr<Reader> reader, Media media,
                                                       std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->library = reader->library;
    impl->media = media;
    AVFormatContext* format = reader->format;
    int r = 0;
    const AVMediaType type = media == Media::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    if (!declaresEnough(*format, type)) {
        r = ff().avformat_find_stream_info(format, nullptr);
        if (r < 0) {
            error = "cannot read the streams: " + avError(r);
            return nullptr;
        }
    }
    const AVCodec* decoder = nullptr;
    r = ff().av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (r < 0) {
        error = r == AVERROR_DECODER_NOT_FOUND ? "no decoder for the stream"
                                               : (media == Media::Video ? "no picture stream" : "no sound stream");
        return nullptr;
    }
    impl->stream = r;
    impl->reader = reader;
    reader->add(r);
    AVStream* stream = format->streams[impl->stream];
    const AVCodecParameters* par = stream->codecpar;
    if (media == Media::Video) {
        if (par->width <= 0 || par->height <= 0 || par->width > kMaxDimension || par->height > kMaxDimension) {
            error = "picture size out of range: " + std::to_string(par->width) + "x" + std::to_string(par->height);
            return nullptr;
        }
    } else if (par->ch_layout.nb_channels <= 0 || par->ch_layout.nb_channels > kMaxChannels ||
               par->sample_rate < kMinSampleRate || par->sample_rate > kMaxSampleRate) {
        error = "sound format out of range: " + std::to_string(par->ch_layout.nb_channels) + " channels at " +
                std::to_string(par->sample_rate) + " Hz";
        return nullptr;
    }

    impl->codec = ff().avcodec_alloc_context3(decoder);
    impl->packet = ff().av_packet_alloc();
    impl->frame = ff().av_frame_alloc();
    if (!impl->codec || !impl->packet || !impl->frame) {
        error = "out of memory";
        return nullptr;
    }
    r = ff().avcodec_parameters_to_context(impl->codec, par);
    if (r < 0) {
        error = "bad stream parameters: " + avError(r);
        return nullptr;
    }
    // Everything runs on the main thread: no decoder threads of FFmpeg's own.
    impl->codec->thread_count = 1;
    impl->codec->pkt_timebase = stream->time_base;
    r = ff().avcodec_open2(impl->codec, decoder, nullptr);
    if (r < 0) {
        error = std::string("cannot start the ") + decoder->name + " decoder: " + avError(r);
        return nullptr;
    }

    impl->packetsDeclared = stream->nb_frames > 0 ? stream->nb_frames : 0;
    impl->timeBase = av_q2d(stream->time_base);
    if (format->start_time != AV_NOPTS_VALUE) {
        impl->startTime = double(format->start_time) / AV_TIME_BASE;
    } else {
        // Not worked out without reading packets: the earliest of the streams' own starts, as it would be.
        bool known = false;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* s = format->streams[i];
            if (s->start_time == AV_NOPTS_VALUE)
                continue;
            const double start = double(s->start_time) * av_q2d(s->time_base);
            impl->startTime = known ? std::min(impl->startTime, start) : start;
            known = true;
        }
    }
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    double fps = rate.den > 0 ? av_q2d(rate) : 0;
    impl->frameRate = fps >= 1 && fps <= kMaxFrameRate ? fps : 30;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        impl->duration = double(format->duration) / AV_TIME_BASE;
    }
    return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

MovieDecoder::Media MovieDecoder::media() const {
    return m->media;
}

int MovieDecoder::width() const {
    return m->codec->width;
}

int MovieDecoder::height() const {
    return m->codec->height;
}

double MovieDecoder::frameRate() const {
    return m->frameRate;
}

double MovieDecoder::duration() const {
    return m->duration;
}

void MovieDecoder::setPictureSize(int width, int height) {
    const bool inRange = width > 0 && height > 0 && width <= kMaxPictureSize && height <= kMaxPictureSize;
    m->outWidth = inRange ? width : 0;
    m->outHeight = inRange ? height : 0;
}

MovieDecoder::Status MovieDecoder::decodeVideoFrame(double& time, std::string& error) {
    if (m->media != Media::Video) {
        error = "not a picture decoder";
        return Status::Error;
    }
    m->holding = false;
    ff().av_frame_unref(m->frame);
    if (m->ended) {
        return m->endStatus(error);
    }
    Status status = m->receive(error);
    if (status != Status::Ok) {
        return status;
    }
    AVFrame* f = m->frame;
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxDimension || f->height > kMaxDimension) {
        error = "picture size out of range: " + std::to_string(f->width) + "x" + std::to_string(f->height);
        ff().av_frame_unref(f);
        return Status::Error;
    }
    // A frame without a timestamp follows the previous one by one frame time.
    double t = m->lastTime < 0 ? 0 : m->lastTime + 1.0 / m->frameRate;
    if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
        t = double(f->best_effort_timestamp) * m->timeBase - m->startTime;
    }
    time = t < 0 ? 0 : t;
    m->lastTime = time;
    m->holding = true;
    return Status::Ok;
}

int MovieDecoder::pictureWidth() const {
    return !m->holding ? 0 : m->outWidth > 0 ? m->outWidth : m->frame->width;
}

int MovieDecoder::pictureHeight() const {
    return !m->holding ? 0 : m->outHeight > 0 ? m->outHeight : m->frame->height;
}

MovieDecoder::Status MovieDecoder::convertPicture(std::uint8_t* out, std::size_t bytes, std::string& error,
                                                  PixelOrder order) {
    const int outW = pictureWidth();
    const int outH = pictureHeight();
    const std::size_t row = std::size_t(outW) * 4;
    if (outW <= 0 || out == nullptr || bytes < row * std::size_t(outH)) {
        error = outW <= 0 ? "no picture to convert" : "the picture does not fit";
        return Status::Error;
    }
    AVFrame* f = m->frame;
    const int w = f->width;
    const int h = f->height;
    // A 4:2:0 picture is scaled in its own planes, then converted at the final size: both are the
    // scaler's fast paths, where converting and scaling in one pass is its slow general one.
    const auto format = AVPixelFormat(f->format);
    const bool upscale = (outW != w || outH != h) && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P);
    if (upscale) {
        m->upscaler = ff().sws_getCachedContext(m->upscaler, w, h, format, outW, outH, format, SWS_BILINEAR,
                                                nullptr, nullptr, nullptr);
        if (!m->upscaler) {
            error = "cannot scale the picture";
            return Status::Error;
        }
    }
    const AVPixelFormat outFormat = order == PixelOrder::BGRA ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
    m->scaler = ff().sws_getCachedContext(m->scaler, upscale ? outW : w, upscale ? outH : h, format, outW, outH,
                                          outFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m->scaler) {
        error = "cannot convert the picture format";
        return Status::Error;
    }
    // Rows of whole vector registers, with room past the last one, are written in place; others go
    // through the padded picture and are copied.
    const bool inPlace = row % kScalerAlign == 0 && bytes >= row * std::size_t(outH) + kPicturePadding;
    if (!inPlace && !m->reservePicture(outW, outH)) {
        error = "out of memory";
        return Status::Error;
    }
    std::uint8_t* planes[4] = {inPlace ? out : m->picture, nullptr, nullptr, nullptr};
    int strides[4] = {inPlace ? int(row) : m->pictureStride, 0, 0, 0};
    if (upscale) {
        if (!m->upscaleAndConvert(planes[0], strides[0], inPlace ? bytes : m->pictureBytes, outW, outH)) {
            error = "out of memory";
            return Status::Error;
        }
    } else {
        ff().sws_scale(m->scaler, f->data, f->linesize, 0, h, planes, strides);
    }
    if (!inPlace) {
        for (int y = 0; y < outH; ++y) {
            std::memcpy(out + row * std::size_t(y), m->picture + std::size_t(m->pictureStride) * y, row);
        }
    }
    return Status::Ok;
}

MovieDecoder::Status MovieDecoder::readVideoFrame(MovieFrame& out, std::string& error) {
    double time = 0;
    Status status = decodeVideoFrame(time, error);
    if (status != Status::Ok) {
        return status;
    }
    out.width = pictureWidth();
    out.height = pictureHeight();
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    out.time = time;
    return convertPicture(out.rgba.data(), out.rgba.size(), error);
}

MovieDecoder::Status MovieDecoder::readAudio(std::vector<float>& out, std::string& error) {
    if (m->media != Media::Audio) {
        error = "not a sound decoder";
        return Status::Error;
    }
    if (m->ended) {
        return m->endStatus(error);
    }
    Status status = m->receive(error);
    if (status != Status::Ok && m->ended) {
        // What the resampler still holds comes out after the last chunk.
        if (m->resampler) {
            int pending = ff().swr_get_out_samples(m->resampler, 0);
            if (pending > 0 && pending <= kMaxAudioFrameSamples) {
                std::size_t at = out.size();
                out.resize(at + 2 * std::size_t(pending));
                std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
                int n = ff().swr_convert(m->resampler, &dst, pending, nullptr, 0);
                out.resize(at + 2 * std::size_t(n > 0 ? n : 0));
            }
        }
        return status;
    }
    if (status != Status::Ok) {
        return status;
    }
    AVFrame* f = m->frame;
    if (f->nb_samples <= 0 || f->nb_samples > kMaxAudioFrameSamples || f->ch_layout.nb_channels <= 0 ||
        f->ch_layout.nb_channels > kMaxChannels || f->sample_rate < kMinSampleRate ||
        f->sample_rate > kMaxSampleRate) {
        ff().av_frame_unref(f);
        error = "sound chunk out of range";
        return Status::Error;
    }
    // Float sound at the mix rate in one or two channels only needs laying out in stereo pairs: done
    // here, without a resampler, whose tables and buffers would take some 400 KB while the movie plays.
    if (!m->resampler && appendStereo(*f, out)) {
        ff().av_frame_unref(f);
        return Status::Ok;
    }
    // The resampler is made for the first chunk and again whenever the sound's format changes.
    if (!m->resampler || ff().av_channel_layout_compare(&m->resamplerLayout, &f->ch_layout) != 0 ||
        m->resamplerRate != f->sample_rate || m->resamplerFormat != f->format) {
        ff().swr_free(&m->resampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        int r = ff().swr_alloc_set_opts2(&m->resampler, &stereo, AV_SAMPLE_FMT_FLT, kAudioRate, &f->ch_layout,
                                    AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        if (r >= 0) {
            r = ff().swr_init(m->resampler);
        }
        if (r < 0) {
            ff().swr_free(&m->resampler);
            ff().av_frame_unref(f);
            error = "cannot convert the sound format: " + avError(r);
            return Status::Error;
        }
        ff().av_channel_layout_uninit(&m->resamplerLayout);
        ff().av_channel_layout_copy(&m->resamplerLayout, &f->ch_layout);
        m->resamplerRate = f->sample_rate;
        m->resamplerFormat = f->format;
    }
    int room = ff().swr_get_out_samples(m->resampler, f->nb_samples);
    if (room < 0 || room > 2 * kMaxAudioFrameSamples) {
        ff().av_frame_unref(f);
        error = "sound chunk out of range";
        return Status::Error;
    }
    std::size_t at = out.size();
    out.resize(at + 2 * std::size_t(room));
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    int n = ff().swr_convert(m->resampler, &dst, room, const_cast<const std::uint8_t**>(f->extended_data),
                        f->nb_samples);
    ff().av_frame_unref(f);
    if (n < 0) {
        out.resize(at);
        error = "cannot convert the sound: " + avError(n);
        return Status::Error;
    }
    out.resize(at + 2 * std::size_t(n));
    return Status::Ok;
}

} // namespace platform
