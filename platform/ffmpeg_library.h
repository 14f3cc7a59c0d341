#pragma once
// FFmpeg's decoding functions, loaded while a movie is open. The program does not link FFmpeg: its
// libraries bring eighty-odd more (codecs, TLS, image formats) that every start would load and
// relocate before the first line of the game runs, for a movie that plays at the very end; and once
// the movie is over they are let go again, with the tens of megabytes they and their data take.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace platform {

struct FfmpegLibrary {
#define ZD_FFMPEG_FUNCTIONS(X)                                                                       \
    X(av_channel_layout_compare) X(av_channel_layout_copy) X(av_channel_layout_uninit)               \
    X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free)         \
    X(av_frame_unref) X(av_free) X(av_log_format_line2) X(av_log_set_callback) X(av_log_set_level)   \
    X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_move_ref) X(av_packet_unref)       \
    X(av_read_frame) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_free_context)                \
    X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)                       \
    X(avcodec_send_packet) X(avformat_close_input) X(avformat_find_stream_info)                      \
    X(avformat_open_input) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples)  \
    X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)
#define ZD_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    ZD_FFMPEG_FUNCTIONS(ZD_FFMPEG_POINTER)
#undef ZD_FFMPEG_POINTER

    /// The functions, loaded with the first hold (from any thread) and unloaded when the last hold
    /// goes: whoever calls them keeps a hold for as long as anything of FFmpeg's (a context, a frame)
    /// lives, and nothing of FFmpeg's runs a thread of its own. Null, with a log line, when the
    /// libraries of the FFmpeg version built against are not installed or lack one of the functions.
    static std::shared_ptr<const FfmpegLibrary> hold();
    /// The functions while someone holds them; null when nobody does (the libraries are not loaded).
    static const FfmpegLibrary* loaded();
};

} // namespace platform
