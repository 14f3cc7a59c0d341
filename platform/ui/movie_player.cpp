#include "platform/ui/movie_player.h"

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"
#include "platform/gl_context.h"
#include "platform/log.h"
#include "platform/movie_decoder.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/freed_memory.h"
#include "platform/ui/movie_view.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform::ui {

namespace {

// Clock readings are sums of frame intervals; a picture due "now" must not wait a frame for rounding.
constexpr double kEpsilon = 1e-6;

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        return {};
    }
    std::string out(resolved);
    std::free(resolved);
    return out;
}

/// The file's real path when `address` names a local file inside the resource folder; otherwise
/// empty, with `error` set.
std::string localResourcePath(const std::string& address, std::string& error) {
    std::string path = address;
    const std::string scheme = "file://";
    if (path.compare(0, scheme.size(), scheme) == 0) {
        path.erase(0, scheme.size());
    } else if (path.find("://") != std::string::npos) {
        error = "only local files can be played";
        return {};
    }
    if (path.empty() || path.front() != '/') {
        error = "not an absolute path";
        return {};
    }
    std::string resolved = realPath(path);
    if (resolved.empty()) {
        error = "cannot open: no such file";
        return {};
    }
    std::string root = realPath(platform::resourceDir());
    if (root.empty() || resolved.compare(0, root.size() + 1, root + "/") != 0) {
        error = "not in the resource folder";
        return {};
    }
    return resolved;
}

} // namespace

std::shared_ptr<MoviePlayer> MoviePlayer::create(const std::string& path) {
    return create(path, AudioMixer::shared());
}

std::shared_ptr<MoviePlayer> MoviePlayer::create(const std::string& path, AudioMixer& mixer) {
    std::shared_ptr<MoviePlayer> player(new MoviePlayer(path, mixer));
    player->load();
    std::weak_ptr<MoviePlayer> weak = player;
    RunLoop::main().performAfter(
        0,
        [weak] {
            if (auto p = weak.lock()) {
                p->postPreloadFinished();
            }
        },
        player.get(), "preload");
    return player;
}

MoviePlayer::MoviePlayer(std::string path, AudioMixer& mixer)
    : m_path(std::move(path)), m_mixer(mixer), m_view(std::make_shared<MovieView>()) {}

MoviePlayer::~MoviePlayer() {
    RunLoop::main().cancelPerforms(this);
    if (m_timer) {
        m_timer->invalidate();
    }
    if (m_stream) {
        m_stream->setPlaying(false);
        m_mixer.detachStream(m_stream.get());
    }
    removeFromScreen();
    // The decoders' frames and tables go with the player: megabytes the allocator would keep.
    FreedMemory::giveBackAfterThisPass();
}

void MoviePlayer::setScalingMode(MovieScalingMode mode) {
    m_scalingMode = mode;
    switch (mode) {
    case MovieScalingMode::None:
        m_view->setContentMode(ContentMode::Center);
        break;
    case MovieScalingMode::AspectFit:
        m_view->setContentMode(ContentMode::ScaleAspectFit);
        break;
    case MovieScalingMode::AspectFill:
        m_view->setContentMode(ContentMode::ScaleAspectFill);
        break;
    case MovieScalingMode::Fill:
        m_view->setContentMode(ContentMode::ScaleToFill);
        break;
    }
}

void MoviePlayer::setBackgroundColor(const Color& color) {
    m_view->setBackgroundColor(color);
}

Color MoviePlayer::backgroundColor() const {
    return m_view->backgroundColor();
}

double MoviePlayer::duration() const {
    return m_video ? m_video->duration() : 0;
}

double MoviePlayer::currentPlaybackTime() const {
    if (!m_playing) {
        return 0;
    }
    return RunLoop::main().now() - m_startTime;
}

void MoviePlayer::load() {
    std::string error;
    std::string path = localResourcePath(m_path, error);
    if (!path.empty()) {
        m_video = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
    }
    if (!m_video) {
        m_error = error;
        log(LogLevel::Warning, "movie: %s: %s", m_path.c_str(), m_error.c_str());
        return;
    }
    m_frameRate = m_video->frameRate();
    m_videoEnded = false;
    // The sound is read from the file along with the pictures (the file is read once), so it is
    // opened before the first picture is read.
    std::string audioError;
    m_audio = MovieDecoder::openAlongside(*m_video, MovieDecoder::Media::Audio, audioError);
    if (!m_audio && audioError != "no sound stream") {
        // The pictures play without sound rather than not at all.
        log(LogLevel::Warning, "movie: %s: sound left out: %s", m_path.c_str(), audioError.c_str());
    }
    // The first picture must decode for the movie to count as loaded.
    if (!decodeNextFrame() || !m_next) {
        if (m_error.empty()) {
            m_error = "the movie has no pictures";
            log(LogLevel::Warning, "movie: %s: %s", m_path.c_str(), m_error.c_str());
        }
        m_audio.reset();
        m_video.reset();
        m_next.reset();
        return;
    }
    m_width = m_video->pictureWidth();
    m_height = m_video->pictureHeight();
    m_view->setNaturalSize(m_width, m_height);

    if (m_audio) {
        m_audioEnded = false;
        m_stream = std::make_shared<AudioStream>(std::size_t(kAudioLead * MovieDecoder::kAudioRate));
        feedAudio();
    }
    // Opening reads the file's first packets through decoders of its own and closes them again: what
    // they freed would stay resident among the player's decoders for as long as the movie plays.
    FreedMemory::giveBackAfterThisPass();
}

bool MoviePlayer::decodeNextFrame() {
    std::string error;
    double time = 0;
    switch (m_video->decodeVideoFrame(time, error)) {
    case MovieDecoder::Status::Ok:
        m_next = Pending{time, m_framesDecoded++};
        m_videoEnd = std::max(m_videoEnd, time + 1.0 / m_frameRate);
        return true;
    case MovieDecoder::Status::End:
        m_next.reset();
        m_videoEnded = true;
        return true;
    case MovieDecoder::Status::Error:
        break;
    }
    m_next.reset();
    m_videoEnded = true;
    m_error = error;
    log(LogLevel::Warning, "movie: %s: %s", m_path.c_str(), error.c_str());
    return false;
}

bool MoviePlayer::showDecodedFrame() {
    std::string error;
    bool ok = true;
    const Straight straight = showOnWindowPixels(error);
    if ((straight == Straight::Shown) != m_straight) {
        m_straight = straight == Straight::Shown;
        log(LogLevel::Info, "movie: pictures %s", m_straight ? "go straight into the window" : "are drawn");
    }
    switch (straight) {
    case Straight::Shown:
        return true;
    case Straight::NotPossible:
        ok = fillView(error);
        break;
    case Straight::Failed:
        ok = false;
        break;
    }
    if (!ok) {
        m_error = error;
        log(LogLevel::Warning, "movie: %s: %s", m_path.c_str(), error.c_str());
    }
    return ok;
}

MoviePlayer::Straight MoviePlayer::showOnWindowPixels(std::string& error) {
    // Only a picture that alone covers the whole window, exactly, is written there: anything else on
    // screen (bars, a view on top, a fade) is the compositor's to draw.
    Application* app = Application::shared();
    if (app == nullptr || app->glContext() == nullptr || !m_view->pictureFillsBounds())
        return Straight::NotPossible;
    WindowPixels* window = app->windowPixelsFor(*m_view);
    if (window == nullptr)
        return Straight::NotPossible;
    const int width = app->glContext()->width(), height = app->glContext()->height();
    std::uint8_t* pixels = window->frame(width, height);
    if (pixels == nullptr)
        return Straight::NotPossible;
    m_video->setPictureSize(width, height);
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4 + WindowPixels::kPadding;
    if (m_video->convertPicture(pixels, bytes, error, MovieDecoder::PixelOrder::BGRA) != MovieDecoder::Status::Ok)
        return Straight::Failed;
    if (!app->presentWindowPixels(*m_view))
        return Straight::NotPossible;
    // Should the view be drawn before the next picture, it shows the one due next (held by then), not
    // the last it was given.
    std::weak_ptr<MoviePlayer> weak = weak_from_this();
    m_view->pictureShownElsewhere([weak] {
        auto self = weak.lock();
        std::string ignored;
        if (self && self->m_video && self->m_next)
            self->fillView(ignored);
    });
    return Straight::Shown;
}

bool MoviePlayer::fillView(std::string& error) {
    // At the size the view fills on screen the picture is drawn pixel for pixel, which costs the
    // renderer far less than filtering it up there; the scaler does it in the same pass.
    m_video->setPictureSize(m_view->drawnWidth(), m_view->drawnHeight());
    return m_view->fillPicture(m_video->pictureWidth(), m_video->pictureHeight(), MovieDecoder::kPicturePadding,
                               [&](std::uint8_t* rgba, std::size_t bytes) {
                                   return m_video->convertPicture(rgba, bytes, error) == MovieDecoder::Status::Ok;
                               });
}

void MoviePlayer::feedAudio() {
    if (!m_audio || !m_stream) {
        return;
    }
    // The queue holds the lead and no more: what of a chunk does not fit waits here for the next fill.
    while (m_stream->space() > 0) {
        const std::size_t frames = m_sound.size() / 2;
        if (m_soundWritten < frames) {
            m_soundWritten += m_stream->write(m_sound.data() + 2 * m_soundWritten, frames - m_soundWritten);
            continue;
        }
        if (m_audioEnded) {
            break;
        }
        m_sound.clear();
        m_soundWritten = 0;
        std::string error;
        const MovieDecoder::Status status = m_audio->readAudio(m_sound, error);
        if (status == MovieDecoder::Status::End) {
            m_audioEnded = true;
        } else if (status == MovieDecoder::Status::Error) {
            m_audioEnded = true;
            log(LogLevel::Warning, "movie: %s: sound stops: %s", m_path.c_str(), error.c_str());
        }
    }
}

void MoviePlayer::play() {
    if (m_playing || m_finished) {
        return;
    }
    if (!isLoaded()) {
        // Nothing to show: say so on the next pass, as a movie that failed at once.
        m_finished = true;
        std::weak_ptr<MoviePlayer> weak = weak_from_this();
        RunLoop::main().performAfter(
            0,
            [weak] {
                if (auto p = weak.lock()) {
                    p->postPlaybackFinished(MovieFinishReason::PlaybackError, p->m_error);
                }
            },
            this, "finished");
        return;
    }
    m_playing = true;
    m_startTime = RunLoop::main().now();
    if (Window* window = Window::keyWindow()) {
        m_view->setFrame(window->bounds());
        window->addSubview(m_view);
    }
    if (m_stream) {
        m_stream->setPlaying(true);
        m_mixer.attachStream(m_stream);
    }
    std::weak_ptr<MoviePlayer> weak = weak_from_this();
    m_timer = RunLoop::main().scheduleTimer(1.0 / m_frameRate, true, [weak](Timer&) {
        if (auto p = weak.lock()) {
            p->tick();
        }
    });
    tick();
}

void MoviePlayer::stop() {
    if (m_playing) {
        finish(MovieFinishReason::UserExited, {});
    }
}

void MoviePlayer::tick() {
    if (!m_playing) {
        return;
    }
    const double elapsed = RunLoop::main().now() - m_startTime;
    // Pictures that are due go into the view's buffer in turn (the decoder holds one at a time), so
    // the latest shows; ones the clock overtook are overwritten before they are drawn.
    bool shown = false;
    bool failed = false;
    while (m_next && m_next->time <= elapsed + kEpsilon) {
        m_frameIndex = m_next->index;
        shown = true;
        if (!showDecodedFrame() || !decodeNextFrame()) {
            failed = true;
            break;
        }
    }
    if (shown) {
        ++m_framesShown;
    }
    if (failed) {
        finish(MovieFinishReason::PlaybackError, m_error);
        return;
    }
    feedAudio();
    // The movie lasts as long as its pictures: its end never waits for an audio output that may not
    // be draining (no device), and sound past the last picture is cut.
    if (m_videoEnded && !m_next && elapsed + kEpsilon >= m_videoEnd) {
        finish(MovieFinishReason::PlaybackEnded, {});
    }
}

void MoviePlayer::finish(MovieFinishReason reason, const std::string& error) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_playing = false;
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (m_stream) {
        m_stream->setPlaying(false);
        m_mixer.detachStream(m_stream.get());
        m_stream->clear();
    }
    m_sound = {};
    removeFromScreen();
    postPlaybackFinished(reason, error);
}

void MoviePlayer::removeFromScreen() {
    if (m_view && m_view->superview()) {
        m_view->removeFromSuperview();
    }
}

void MoviePlayer::postPreloadFinished() {
    auto self = shared_from_this(); // an observer may let go of the player
    std::map<std::string, std::any> info;
    if (!isLoaded()) {
        info[kErrorKey] = m_error;
    }
    NotificationCenter::defaultCenter().post(kContentPreloadDidFinishNotification, this, std::move(info));
}

void MoviePlayer::postPlaybackFinished(MovieFinishReason reason, const std::string& error) {
    auto self = shared_from_this(); // an observer may let go of the player
    std::map<std::string, std::any> info;
    info[kFinishReasonKey] = reason;
    if (reason == MovieFinishReason::PlaybackError) {
        info[kErrorKey] = error;
    }
    NotificationCenter::defaultCenter().post(kPlaybackDidFinishNotification, this, std::move(info));
}

} // namespace platform::ui
