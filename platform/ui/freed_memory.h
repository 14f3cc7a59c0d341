#pragma once
// Memory freed after a big load (a screen's pictures read, decoded and uploaded, a movie's decoders
// closed) stays resident: the allocator keeps it for later allocations once its threshold for mapping
// big blocks on their own has grown. Giving it back to the system after such a load, once, keeps a
// screen's memory at what it holds.

namespace platform::ui {

class FreedMemory {
public:
    /// Gives the allocator's free memory back to the system at the start of the main run loop's next
    /// pass: once however often it is asked in a pass, after every load of the pass is done. Any thread.
    static void giveBackAfterThisPass();
    /// Gives it back now.
    static void giveBack();
};

} // namespace platform::ui
