#pragma once
// The desktop's message bus, as SDL uses it (screen saver, input methods, portals). SDL connects once,
// at the first start of any of its parts; with no session bus running, the D-Bus library launches one,
// forking the program to do it.

namespace platform {

/// Connects SDL to the desktop's bus now. Call first thing in main, before any thread starts: a child
/// forked while another thread holds the allocator's lock waits for it forever where the allocator is
/// not fork-safe (sanitizer and malloc-debugging builds), and the program then waits on the child.
void connectDesktopBus();

} // namespace platform
