#pragma once
// The GL driver's library, loaded ahead on a worker. Making the window's GL context loads Mesa's
// software renderer and the LLVM compiler behind it, the largest single step before the game's first
// frame; loaded while SDL connects to the display, the context then finds it in place.

namespace platform {

/// Starts loading the driver the window's context will use, when that is Mesa's software renderer
/// (no GPU render node, or LIBGL_ALWAYS_SOFTWARE). Call once, on the main thread, before the video
/// starts and after the program's other start-up threads are made: while the library loads, making a
/// thread or opening a library waits for it. Loading the library again later finds it loaded; nothing
/// is shown or drawn differently.
void loadGLDriverAhead();

} // namespace platform
