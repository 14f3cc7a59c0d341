#pragma once
// Screens whose contents slide in when they are shown and slide out before another screen covers them
// (the main menu and the level select). The pause menu sets their state directly when it returns to
// them, so that nothing moves twice.

class CustomAnimationSupport {
public:
    /// Contents off screen, where the last slide-out left them.
    static constexpr int kStateOut = 0;
    /// Contents at their resting places.
    static constexpr int kStateIn = 1;

    virtual ~CustomAnimationSupport() = default;
    /// Slides the contents to `state` (kStateOut or kStateIn), or puts them there at once when not
    /// animated; any other state does nothing.
    virtual void setState(int state, bool animated) = 0;
};
