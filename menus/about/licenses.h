#pragma once
// The licences of the libraries the game links, shown by the about screen: the physics engine's and the
// scripting language's, whose string and table functions the game also carries adapted.

#include <string>

/// The resource files that hold them, made from the libraries' Debian packages by tools/texts.
inline constexpr const char* kOdeLicensePath = "legal/ode_license.txt";
inline constexpr const char* kLuaLicensePath = "legal/lua_license.txt";

/// A licence text from the resource folder (path relative to it); "" when the file is missing,
/// unreadable or larger than any licence text (64 KiB).
std::string licenseText(const char* path);
std::string odeLicenseText();
std::string luaLicenseText();
/// What the about screen shows: the engine's licence, then the language's after two blank lines; one that
/// cannot be read is left out.
std::string licensesText();
