#pragma once

namespace platform {

/// The most threads Mesa's software renderer is given. Every frame wakes all of them and meets them
/// at a barrier; the game's frames and the menus' changed parts are small enough that past four the
/// wake-ups cost more CPU than the extra hands save, and no screen draws fewer frames for it. Below
/// four the wake-ups saved are too few to show: two or three threads cost the 253-body frame and the
/// menus the same CPU as four, within a few percent, while the scrolling level select, which changes
/// the whole window every frame, needs the hands (about 20 frames a second with two, 33 with four).
inline constexpr unsigned kMostRendererThreads = 4;

/// Caps the software renderer's threads at kMostRendererThreads unless the user chose a number
/// (LP_NUM_THREADS); other drivers ignore it. Sets the environment, so it must run first thing in
/// main (or before it), before any thread starts and before the GL driver is loaded.
void chooseRendererThreads();

} // namespace platform
