/*
 * Turns a view by putting one endless linear rotation on its layer under a fixed key, the same key
 * by which stopping finds and removes it.
 */
#include "shell/kit/spinning_gear.h"

#include "platform/ui/layer.h"
#include "platform/ui/view.h"

#include <limits>

namespace {
constexpr const char* kSpinKey = "spin";
}

void startSpinning(platform::ui::View& gear, float turn, double secondsPerTurn) {
    platform::ui::KeyedAnimation spin;
    spin.keyPath = "transform.rotation";
    spin.from = 0;
    spin.to = turn;
    spin.duration = secondsPerTurn;
    spin.repeatCount = std::numeric_limits<float>::infinity();
    spin.autoreverses = false;
    spin.curve = platform::ui::AnimationCurve::Linear;
    gear.layer().addAnimation(spin, kSpinKey);
}

void stopSpinning(platform::ui::View& gear, bool keepAngle) {
    // The angle on screen has to be copied into the layer before the animation is removed, since
    // the turned angle exists only while the animation runs.
    if (keepAngle)
        gear.layer().setTransform(gear.layer().presentationTransform());
    gear.layer().removeAnimation(kSpinKey);
}
