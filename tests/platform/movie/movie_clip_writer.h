#pragma once
// Encodes small movie clips for tests with FFmpeg's own encoders (MPEG-4 pictures, AAC sound, mp4
// container), so that each test knows exactly which pictures and tones its clip holds. H.264 pictures,
// as the game's movies have, come from the x264 library FFmpeg is built with.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace test_movie {

struct ClipSpec {
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 10;
    /// Colour (r, g, b: 0..255) of every pixel of picture i.
    std::function<std::array<int, 3>(int i)> colour = [](int) { return std::array<int, 3>{128, 128, 128}; };
    /// When set, the luma (16..235) of pixel (x, y) in every picture; the colour then gives the chroma.
    std::function<int(int x, int y)> luma;
    bool sound = true;
    double toneHz = 440;  ///< a sine at half amplitude on every channel, as long as the pictures
    double rightToneHz = 0; ///< when set, the second channel's sine instead
    int channels = 2;       ///< of the sound: 1 or 2
    int soundRate = 44100;  ///< frames per second of the sound
    bool faststart = false; ///< the index at the front of the file (so a truncated file still opens)
    int firstPicture = 0;   ///< the first picture's timestamp, in pictures (a file that starts late)
    /// H.264 pictures, whose size and rate the file's index declares (MPEG-4 ones' size is only in
    /// their own headers).
    bool h264 = false;
};

namespace detail {

inline bool encode(AVFormatContext* out, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (true) {
        int r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            break;
        }
        if (r < 0) {
            ok = false;
            break;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet) < 0) {
            ok = false;
            break;
        }
    }
    av_packet_free(&packet);
    return ok;
}

} // namespace detail

/// Writes the clip to `path` (an .m4v file); true on success.
inline bool writeClip(const std::string& path, const ClipSpec& spec) {
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are noise in a test log
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0) {
        return false;
    }
    bool ok = true;
    // Pictures.
    const AVCodec* vcodec = avcodec_find_encoder(spec.h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4);
    if (vcodec == nullptr) {
        avformat_free_context(out);
        return false;
    }
    AVStream* vstream = avformat_new_stream(out, nullptr);
    AVCodecContext* vc = avcodec_alloc_context3(vcodec);
    if (spec.h264) {
        av_opt_set(vc->priv_data, "preset", "ultrafast", 0);
        vc->thread_count = 1;
    }
    vc->width = spec.width;
    vc->height = spec.height;
    vc->time_base = AVRational{1, spec.fps};
    vc->framerate = AVRational{spec.fps, 1};
    vc->pix_fmt = AV_PIX_FMT_YUV420P;
    vc->gop_size = 5;
    vc->max_b_frames = 0;
    vc->bit_rate = 800000;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) {
        vc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    ok = ok && avcodec_open2(vc, vcodec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(vstream->codecpar, vc) >= 0;
    vstream->time_base = vc->time_base;
    vstream->avg_frame_rate = vc->framerate;

    // Sound.
    AVCodecContext* ac = nullptr;
    AVStream* astream = nullptr;
    if (spec.sound) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        astream = avformat_new_stream(out, nullptr);
        ac = avcodec_alloc_context3(acodec);
        ac->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ac->sample_rate = spec.soundRate;
        const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&ac->ch_layout, spec.channels == 1 ? &mono : &stereo);
        ac->bit_rate = 64000 * spec.channels;
        ac->time_base = AVRational{1, spec.soundRate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER) {
            ac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        ok = ok && avcodec_open2(ac, acodec, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(astream->codecpar, ac) >= 0;
        astream->time_base = ac->time_base;
    }

    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    AVDictionary* options = nullptr;
    if (spec.faststart) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    ok = ok && avformat_write_header(out, &options) >= 0;
    av_dict_free(&options);

    AVFrame* picture = av_frame_alloc();
    picture->format = vc->pix_fmt;
    picture->width = vc->width;
    picture->height = vc->height;
    ok = ok && av_frame_get_buffer(picture, 0) >= 0;

    AVFrame* sound = nullptr;
    long long samplesWritten = 0;
    const long long rate = spec.soundRate;
    const long long samplesTotal = rate * spec.frames / spec.fps;
    if (ac) {
        sound = av_frame_alloc();
        sound->format = ac->sample_fmt;
        sound->nb_samples = ac->frame_size;
        sound->sample_rate = spec.soundRate;
        av_channel_layout_copy(&sound->ch_layout, &ac->ch_layout);
        ok = ok && av_frame_get_buffer(sound, 0) >= 0;
    }

    for (int i = 0; ok && i < spec.frames; ++i) {
        ok = av_frame_make_writable(picture) >= 0;
        std::array<int, 3> c = spec.colour(i);
        // BT.601, limited range: what the decoder's conversion back to RGB expects.
        double r = c[0], g = c[1], b = c[2];
        int y = int(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
        int u = int(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
        int v = int(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
        for (int row = 0; row < spec.height; ++row) {
            for (int col = 0; col < spec.width; ++col) {
                const int luma = spec.luma ? std::clamp(spec.luma(col, row), 16, 235) : y;
                picture->data[0][row * picture->linesize[0] + col] = std::uint8_t(luma);
            }
        }
        for (int row = 0; row < spec.height / 2; ++row) {
            for (int col = 0; col < spec.width / 2; ++col) {
                picture->data[1][row * picture->linesize[1] + col] = std::uint8_t(u);
                picture->data[2][row * picture->linesize[2] + col] = std::uint8_t(v);
            }
        }
        picture->pts = spec.firstPicture + i;
        ok = ok && detail::encode(out, vc, vstream, picture);
        // Sound up to the end of this picture.
        while (ok && sound && samplesWritten < rate * (i + 1) / spec.fps) {
            ok = av_frame_make_writable(sound) >= 0;
            for (int s = 0; s < sound->nb_samples; ++s) {
                long long n = samplesWritten + s;
                for (int c = 0; c < spec.channels; ++c) {
                    const double hz = c == 1 && spec.rightToneHz > 0 ? spec.rightToneHz : spec.toneHz;
                    const double t = double(n) / double(rate);
                    reinterpret_cast<float*>(sound->data[c])[s] =
                        n < samplesTotal ? float(0.5 * std::sin(2 * M_PI * hz * t)) : 0.f;
                }
            }
            sound->pts = samplesWritten;
            samplesWritten += sound->nb_samples;
            ok = ok && detail::encode(out, ac, astream, sound);
        }
    }
    ok = ok && detail::encode(out, vc, vstream, nullptr);
    if (ac) {
        ok = ok && detail::encode(out, ac, astream, nullptr);
    }
    ok = ok && av_write_trailer(out) >= 0;

    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&vc);
    avcodec_free_context(&ac);
    if (out->pb) {
        avio_closep(&out->pb);
    }
    avformat_free_context(out);
    return ok;
}

} // namespace test_movie
