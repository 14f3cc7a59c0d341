#pragma once
// Payloads of the game's touch and cannon events.

namespace zd2 {

/// The payload of "onTouchDown", "onTouchMoved", "onTouchUp" and "onTouchCancel": one touch of the
/// event's set in screen points of the 480 × 320 view, y flipped so that the origin is bottom left.
struct Touch {
    float x = 0.0f;
    float y = 0.0f;
    int count = 1; ///< always 1 from the GL view; the game does not read it
    /// timer::getTime seconds at which the touch event happened (a press and its release handled in one
    /// frame are still apart by the time between them); negative: when it is handled.
    double time = -1.0;
};

/// The payload of "loadLevelFromMemory": a Lua chunk and its length in bytes. Run as text only.
struct InMemoryLevel {
    const char* data = nullptr;
    unsigned size = 0;
};

} // namespace zd2
