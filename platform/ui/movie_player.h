#pragma once

#include "platform/ui/color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AudioMixer;
class AudioStream;
class MovieDecoder;
} // namespace platform

namespace platform::ui {

class MovieView;
class Timer;

/// How the movie's pictures fill the screen.
enum class MovieScalingMode {
    None,       ///< at their own size, centred
    AspectFit,  ///< whole, keeping the aspect ratio (bars where it does not fill)
    AspectFill, ///< filling the screen, keeping the aspect ratio (the rest is cropped)
    Fill,       ///< stretched to the screen
};

/// On-screen playback controls. The player draws none; the style is kept for callers that ask.
enum class MovieControlStyle { None, Default };

/// Why playback finished, in the finished notice under kFinishReasonKey.
enum class MovieFinishReason { PlaybackEnded, PlaybackError, UserExited };

/// Plays a movie file full screen on top of the key window: its pictures at the movie's frame rate on
/// the main run loop's clock (while the movie alone fills the window, each is written straight into the
/// window's pixels and nothing is drawn), its sound through an audio mixer of the system audio player (not
/// OpenAL, which the game suspends while a movie plays). The movie lasts as long as its pictures.
///
/// Made for a local file inside the resource folder; anything else is refused. The file is opened at
/// once; on the next run-loop pass the player posts kContentPreloadDidFinishNotification (with
/// kErrorKey when the movie cannot be played). `play` puts the movie on screen; when it ends, fails
/// while playing or is stopped, the player leaves the screen and posts kPlaybackDidFinishNotification
/// with the reason (and kErrorKey for an error). `play` on a movie that could not be opened posts the
/// finished notice with PlaybackError on the next pass, so whoever waits for it never waits forever.
/// The notices' object is the player. Main thread only; hold the player by shared_ptr.
class MoviePlayer : public std::enable_shared_from_this<MoviePlayer> {
public:
    static constexpr const char* kContentPreloadDidFinishNotification = "MoviePlayerContentPreloadDidFinishNotification";
    static constexpr const char* kPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
    static constexpr const char* kErrorKey = "error";                ///< std::string: what went wrong
    static constexpr const char* kFinishReasonKey = "finishReason"; ///< MovieFinishReason

    /// Sound queued ahead of the picture; the queue never holds more than this.
    static constexpr double kAudioLead = 0.5; ///< seconds

    /// A player for the movie file at `path` (an absolute path or a "file://" address of a file in
    /// `platform::resourceDir()`), whose sound goes to `mixer`.
    static std::shared_ptr<MoviePlayer> create(const std::string& path);
    static std::shared_ptr<MoviePlayer> create(const std::string& path, AudioMixer& mixer);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    void setScalingMode(MovieScalingMode mode);
    MovieScalingMode scalingMode() const { return m_scalingMode; }
    void setControlStyle(MovieControlStyle style) { m_controlStyle = style; }
    MovieControlStyle controlStyle() const { return m_controlStyle; }
    void setBackgroundColor(const Color& color);
    Color backgroundColor() const;

    /// The full-screen view the pictures are drawn into (on the key window while playing).
    std::shared_ptr<MovieView> view() const { return m_view; }

    /// Starts playing from the beginning (or resumes nothing: a movie plays once).
    void play();
    /// Stops playing, takes the movie off the screen and posts the finished notice (UserExited).
    void stop();
    bool isPlaying() const { return m_playing; }
    /// Whether the file was opened and its first picture decoded.
    bool isLoaded() const { return m_video != nullptr; }
    const std::string& error() const { return m_error; }
    bool hasAudio() const { return m_audio != nullptr; }

    double frameRate() const { return m_frameRate; } ///< frames per second of the movie
    double duration() const;                         ///< seconds as the file declares them, 0 when unknown
    int naturalWidth() const { return m_width; }     ///< pixels
    int naturalHeight() const { return m_height; }   ///< pixels
    /// Seconds since `play` on the run loop's clock (0 before).
    double currentPlaybackTime() const;
    /// Pictures put on screen since `play`, and the index (from 0) of the one showing (-1 none).
    int framesShown() const { return m_framesShown; }
    int currentFrameIndex() const { return m_frameIndex; }

private:
    MoviePlayer(std::string path, AudioMixer& mixer);
    void load();
    void tick();
    bool decodeNextFrame();
    bool showDecodedFrame();
    /// How putting the held picture straight into the window's pixels went.
    enum class Straight { Shown, NotPossible, Failed };
    Straight showOnWindowPixels(std::string& error);
    /// Converts the held picture into the view's buffer at the size the view fills.
    bool fillView(std::string& error);
    void feedAudio();
    void finish(MovieFinishReason reason, const std::string& error);
    void postPreloadFinished();
    void postPlaybackFinished(MovieFinishReason reason, const std::string& error);
    void removeFromScreen();

    std::string m_path;
    AudioMixer& m_mixer;
    std::shared_ptr<MovieView> m_view;
    MovieScalingMode m_scalingMode = MovieScalingMode::AspectFit;
    MovieControlStyle m_controlStyle = MovieControlStyle::Default;

    std::unique_ptr<MovieDecoder> m_video; ///< null when the movie could not be opened
    std::unique_ptr<MovieDecoder> m_audio; ///< null for a silent movie or unreadable sound
    std::shared_ptr<AudioStream> m_stream;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    double m_frameRate = 30;

    /// The picture the decoder holds, due next (converted into the view's buffer only when due).
    struct Pending {
        double time = 0; ///< seconds from the start of the movie
        int index = 0;
    };
    std::optional<Pending> m_next;
    int m_framesDecoded = 0;
    bool m_videoEnded = false;
    double m_videoEnd = 0; ///< seconds: time of the last picture plus one frame
    bool m_audioEnded = true;
    std::vector<float> m_sound;     ///< the last chunk of sound decoded (interleaved stereo)
    std::size_t m_soundWritten = 0; ///< frames of it already in the queue

    std::shared_ptr<Timer> m_timer;
    bool m_playing = false;
    bool m_finished = false;
    double m_startTime = 0; ///< run-loop clock seconds at `play`
    int m_framesShown = 0;
    int m_frameIndex = -1;
    bool m_straight = false; ///< the last picture went straight into the window's pixels
};

} // namespace platform::ui
