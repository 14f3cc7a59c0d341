#pragma once

#include "platform/ui/animation.h"
#include "platform/ui/view.h"

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class Layer;

/// One begin … commit block and what it waits for before reporting did-stop.
struct AnimationBlock {
    std::string name;
    std::any context;
    std::weak_ptr<AnimationDelegate> delegate;
    bool hasDelegate = false;
    std::function<void(const std::string&, const std::any&)> willStart;
    std::function<void(const std::string&, bool, const std::any&)> didStop;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    float repeatCount = 0;
    bool autoreverses = false;
    bool fromCurrentState = false;
    std::shared_ptr<AnimationBlock> parent;
    int pending = 0; ///< running animations of this block plus nested blocks not yet reported
    bool allFinished = true;
    bool committed = false;
    bool startReported = false;
    bool stopQueued = false;
};

/// One animated property of one view.
struct PropertyAnimation {
    std::shared_ptr<View> view; ///< kept alive while it animates, as the platform does
    AnimatedProperty property = AnimatedProperty::Alpha;
    View::Value from{};
    View::Value to{};
    double start = 0; ///< run-loop seconds at which the change starts moving (after the delay)
    double duration = 0;
    AnimationCurve curve = AnimationCurve::Linear;
    float repeatCount = 0;
    bool autoreverses = false;
    std::shared_ptr<AnimationBlock> block;
    bool ended = false;

    double end() const;
    View::Value valueAt(double t) const;
};

/// Runs every view animation and keyed layer animation on the main run loop's animation stage and
/// reports the blocks' will-start and did-stop there.
class Animator {
public:
    static Animator& shared();

    /// Time the presented values are computed for: the clock at the last animation stage.
    double time() const { return m_time; }
    /// Called by View when an animatable property changed from `oldValue` to the current model value.
    void propertyChanged(View& view, AnimatedProperty property, const View::Value& oldValue,
                         const View::Value& presentedBefore);
    /// Ends the animation with finished = false; the block hears it on the next animation stage.
    void cancel(const std::shared_ptr<PropertyAnimation>& animation);
    void layerAnimating(Layer* layer, bool animating);
    /// Something that advances on every animation stage (scroll-view deceleration, spinners).
    int addTicker(std::function<void(double now)> fn);
    void removeTicker(int id);
    /// True while anything moves, so the window keeps drawing.
    bool isAnimating() const;

    // Block stack, used by View's static functions.
    void begin(const std::string& name, std::any context);
    void commit();
    AnimationBlock* openBlock() { return m_open.empty() ? nullptr : m_open.back().get(); }
    bool enabled = true;

    /// One animation stage at the run loop's time.
    void tick();
    /// Drops everything (tests).
    void reset();

private:
    Animator();
    void finish(const std::shared_ptr<PropertyAnimation>& animation, bool finished);
    static bool isUnreachableAndEndless(const PropertyAnimation& anim);
    void blockChildDone(const std::shared_ptr<AnimationBlock>& block, bool finished);
    void queueStop(const std::shared_ptr<AnimationBlock>& block);

    double m_time = 0;
    std::vector<std::shared_ptr<AnimationBlock>> m_open;
    std::vector<std::shared_ptr<AnimationBlock>> m_unstarted;
    std::vector<std::shared_ptr<PropertyAnimation>> m_running;
    std::deque<std::shared_ptr<AnimationBlock>> m_stops;
    std::set<Layer*> m_layers;
    std::vector<std::pair<int, std::function<void(double)>>> m_tickers;
    int m_nextTicker = 1;
};

} // namespace platform::ui
