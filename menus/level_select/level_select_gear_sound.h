#pragma once
// The gears' looping sound on the level select: it plays while the list moves, higher the faster it
// moves, and fades out in four steps once it stands still.

#include "platform/ui/run_loop.h"

#include <memory>
#include <string>

namespace sound {
class SoundBuffer;
class SoundSource;
} // namespace sound

/// Acquired while the screen shows (`initSound` on every will-appear, `deallocSound` on did-disappear),
/// it holds one buffer and one looping source of the sound manager. Without the file, or without a
/// source OpenAL can play, it stays silent. Its fade runs on one-shot timers of the main run loop.
/// Main thread only.
class LevelSelectGearSound {
public:
    static constexpr const char* kSoundPath = "snd/gears_set_b_6.wav";
    static constexpr double kMinPitch = 0.65;
    static constexpr double kMaxPitch = 1.65;
    static constexpr float kVolume = 0.8f;
    static constexpr double kFadeDelay = 0.05; ///< seconds from the last movement to the first fade step
    static constexpr double kFadeStep = 0.1;   ///< seconds between fade steps
    static constexpr int kFadeSteps = 4;

    /// The sound of the file at `path` (a resource path).
    explicit LevelSelectGearSound(std::string path = kSoundPath) : m_path(std::move(path)) {}
    /// Releases the buffer and the source.
    ~LevelSelectGearSound();
    LevelSelectGearSound(const LevelSelectGearSound&) = delete;
    LevelSelectGearSound& operator=(const LevelSelectGearSound&) = delete;

    /// 0.65 + (|new − old| ÷ (table height ÷ 6) ÷ 2) × (1.65 − 0.65), within 0.65 … 1.65: a movement of
    /// a third of the table's height or more between two offset changes gives the highest pitch. A table
    /// without height gives the highest pitch for any movement and the lowest for none.
    static float pitchForScroll(double newOffset, double oldOffset, double tableHeight);
    /// The volume of a fade step with `n` steps left: 0.8 − 0.8 ÷ n (0.6, 0.533, 0.4, 0 for 4 … 1).
    static float fadeVolume(int n);

    /// Takes the buffer and a looping source when it has none yet.
    void initSound();
    /// Gives both back and cancels a pending fade step.
    void deallocSound();
    /// The list moved from `oldOffset` to `newOffset` (y, points) in a table `tableHeight` points high:
    /// plays at the pitch of the movement and volume 0.8, and fades out unless it moves again soon.
    /// Nothing while `overridden` or without a buffer.
    void playTableScrollSound(float newOffset, float oldOffset, float tableHeight);
    /// One step of the fade with `n` steps left: stops the sound at n < 1.
    void fadeOutSound(int n);

    /// While set, scrolling makes no sound (jumps made by the screen itself).
    bool isOverridden() const { return m_overrideSoundPlayback; }
    void setOverridden(bool on) { m_overrideSoundPlayback = on; }

    sound::SoundBuffer* buffer() const { return m_scrollbarSoundBuffer; }
    sound::SoundSource* source() const { return m_scrollbarSoundSource; }
    bool isFadePending() const { return m_soundFadeOutTimer != nullptr; }

private:
    void scheduleFade(double delay, int n);

    std::string m_path;
    sound::SoundBuffer* m_scrollbarSoundBuffer = nullptr; ///< one reference held, or null
    sound::SoundSource* m_scrollbarSoundSource = nullptr; ///< held from the pool, or null
    std::shared_ptr<platform::ui::Timer> m_soundFadeOutTimer; ///< the pending fade step, or null
    bool m_overrideSoundPlayback = false;
};
