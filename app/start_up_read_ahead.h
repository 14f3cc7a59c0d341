#pragma once
// The pictures the start-up shows first, decoded on a worker while the window and its GL context are
// made (which takes longer), and the font faces the main menu's text needs, opened there too.

#include "platform/ui/image.h"

#include <string>
#include <vector>

namespace start_up_read_ahead {

/// The launch picture the splash shows while the game starts.
inline constexpr const char* kLaunchPicture = "Default.png";
/// The main menu's background art, which the splash shows once the game has started.
const std::vector<std::string>& menuArt();

/// Starts the worker over the resource folder `basePath` (with its trailing '/'): the launch picture,
/// then the menu's art, each as `Image::fromFile` would load it for a window of `scale` pixels per point
/// (its "@2x" version when there is one and the scale is 2 or more), then opens the main menu's font
/// faces into the shared ones (`platform::FontFace::fromName`). Once per process; a second call does
/// nothing.
void start(const std::string& basePath, int scale);

/// Waits for the worker to be done. The program calls it before `main` returns: the statics the worker
/// fills (the shared font faces, the pending writes) can be made after it started, and such statics are
/// destroyed at exit before a handler registered earlier would wait for it. Also run at exit, for a
/// program that ends otherwise.
void finish();

/// The picture read ahead for `path` (relative to the resource folder), waiting for it if the worker
/// has not got there yet, and forgotten here. Null when it was not read ahead, was taken already, or
/// could not be read: the caller then loads it itself.
platform::ui::Image::Ptr take(const std::string& path);

} // namespace start_up_read_ahead
