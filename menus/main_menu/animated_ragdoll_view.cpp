/*
 * Cuts a picture strip into frames, rests on the first and plays a wave through an image view. A
 * one-shot timer starts each wave and arms its successor, so waves go on until the timer is
 * cancelled.
 */
#include "menus/main_menu/animated_ragdoll_view.h"

#include "core/random.h"
#include "platform/ui/run_loop.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

AnimatedRagdollView::AnimatedRagdollView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    m_frames = getRagdollFrames();
    for (int i : kWaveSequence)
        m_waveFrames.push_back(m_frames[std::size_t(i)]);
    ui::Size size = m_frames[0] ? m_frames[0]->size() : ui::Size{};
    m_iv = std::make_shared<ui::ImageView>(ui::Rect(ui::Point{}, size));
    m_iv->setImage(m_frames[0]);
    m_iv->setAnimationImages(m_waveFrames);
    addSubview(m_iv);
    setFrame(ui::Rect(frame.origin, size));
}

AnimatedRagdollView::~AnimatedRagdollView() {
    cancelWaveTimer();
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

// The list has kFrameCount entries even without a strip, so the constructor can index it by
// kWaveSequence and test entry 0 for null.
std::vector<ui::Image::Ptr> AnimatedRagdollView::getRagdollFrames() {
    std::vector<ui::Image::Ptr> frames(kFrameCount);
    ui::Image::Ptr strip = AssetProvider::assetProvider().imageAtPath(kStripPath);
    if (!strip)
        return frames;
    // In points, as crops are: the sharper version of the strip has the same frames.
    const ui::Size size = strip->size();
    // A strip 600 points wide would give frames of 40 points, with frame 3 starting at 120.
    const float width = size.width / kFrameCount;
    for (int i = 0; i < kFrameCount; ++i)
        frames[std::size_t(i)] = strip->crop(ui::Rect(float(i) * width, 0, width, size.height));
    return frames;
}

void AnimatedRagdollView::startWaveTimer(double seconds) {
    cancelWaveTimer();
    if (seconds <= 0)
        seconds = rnd::randomf(kMinWaveDelay, kMaxWaveDelay);
    // The view must already be owned by a shared_ptr here: weak_from_this() yields nothing inside
    // the constructor.
    m_timer = ui::RunLoop::main().scheduleTimer(
        seconds, false,
        weakCall(std::static_pointer_cast<AnimatedRagdollView>(weak_from_this().lock()),
                 [](AnimatedRagdollView& ragdoll, ui::Timer&) { ragdoll.timerWave(); }));
}

void AnimatedRagdollView::cancelWaveTimer() {
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

bool AnimatedRagdollView::hasWaveTimer() const {
    return m_timer && m_timer->isValid();
}

void AnimatedRagdollView::timerWave() {
    // The fired timer is dropped first, so hasWaveTimer() is false while didWave runs.
    m_timer.reset();
    wave();
    startWaveTimer(0);
}

void AnimatedRagdollView::wave() {
    // A wave that falls due during another sequence is skipped, not queued; timerWave still arms
    // the next one.
    if (isAnimating())
        return;
    play(m_waveFrames, double(m_waveFrames.size()) / kWaveFramesPerSecond);
    didWave();
}

void AnimatedRagdollView::play(const std::vector<ui::Image::Ptr>& sequence, double seconds) {
    m_iv->setAnimationImages(sequence);
    m_iv->setAnimationDuration(seconds);
    m_iv->setAnimationRepeatCount(1);
    m_iv->startAnimating();
}
