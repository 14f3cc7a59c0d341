#pragma once
// The licence of the physics engine the game links, shown by the about screen.

#include <string>

/// The resource file that holds it, made from the engine's Debian package by tools/texts.
inline constexpr const char* kOdeLicensePath = "legal/ode_license.txt";

/// The licence text from the resource folder; "" when the file is missing, unreadable or larger than
/// any licence text (64 KiB).
std::string odeLicenseText();
