#pragma once
// The small waving ragdoll of the main menu (and of the network introduction screen).

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

#include <array>
#include <memory>
#include <vector>

namespace platform::ui {
class Timer;
}

/// A sprite cut from the 15-frame strip "img/UI/ragdoll_animation.png" that shows frame 0 at rest and
/// waves at random intervals through its own one-shot timer. The timer is held by the run loop and
/// reaches the view only through a weak reference, so a view that is gone never waves. Main thread only.
class AnimatedRagdollView : public platform::ui::View {
public:
    static constexpr const char* kStripPath = "img/UI/ragdoll_animation.png";
    static constexpr int kFrameCount = 15;
    /// The wave: up, waving, back down; 18 frames at 12 frames a second (1.5 s).
    static constexpr std::array<int, 18> kWaveSequence{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 11, 12, 13, 14};
    static constexpr double kWaveFramesPerSecond = 12;
    /// Waves come this many seconds apart when no delay is given (a random value in [min, max)).
    static constexpr float kMinWaveDelay = 2.5f;
    static constexpr float kMaxWaveDelay = 6.0f;

    /// The view at `frame`'s origin with the size of one frame of the strip (the size asked for is
    /// ignored). A missing strip gives empty frames of size zero; timers and waves still run.
    explicit AnimatedRagdollView(const platform::ui::Rect& frame);
    /// Cancels the pending wave and purges unused pictures on the next pass.
    ~AnimatedRagdollView() override;

    /// Arms the one wave timer `seconds` from now (≤ 0: a random delay in [2.5, 6) s), replacing a
    /// pending one.
    void startWaveTimer(double seconds);
    void cancelWaveTimer();
    bool hasWaveTimer() const;
    /// Plays the wave once unless a sequence is playing, then `didWave`.
    void wave();
    /// Whether a wave or another sequence is playing.
    bool isAnimating() const { return m_iv->isAnimating(); }
    std::shared_ptr<platform::ui::ImageView> imageView() const { return m_iv; }
    /// The strip's frames (null images when the strip is missing).
    const std::vector<platform::ui::Image::Ptr>& frames() const { return m_frames; }

protected:
    /// Called after a wave started; the talking ragdoll speaks here.
    virtual void didWave() {}
    /// Plays `sequence` once over `seconds`.
    void play(const std::vector<platform::ui::Image::Ptr>& sequence, double seconds);

private:
    void timerWave();
    static std::vector<platform::ui::Image::Ptr> getRagdollFrames();

    std::vector<platform::ui::Image::Ptr> m_frames;     ///< the 15 frames of the strip
    std::vector<platform::ui::Image::Ptr> m_waveFrames; ///< the wave sequence
    std::shared_ptr<platform::ui::ImageView> m_iv;      ///< shows frame 0 at rest; plays the sequences
    std::shared_ptr<platform::ui::Timer> m_timer;       ///< the pending wave, held by the run loop; null when none
};
