#pragma once

#include <string>

namespace platform {

/// An installed font file found for a font name.
struct ResolvedFont {
    std::string path;   ///< absolute path of the font file
    int index = 0;      ///< face index inside the file
    std::string family; ///< family name of the face found, such as "Liberation Serif"
    std::string style;  ///< style name of the face found, such as "Bold"
};

/// Finds the installed font for a name, through fontconfig. Names are matched, ignoring case and spaces,
/// against: the aliases (the phone's font names such as "TimesNewRomanPS-BoldMT", mapped to
/// metric-compatible free fonts, and "system" / "system-bold"); then every installed face's PostScript
/// name, full name and family name (a family gives its regular face). Unlike a plain fontconfig match,
/// an unknown name gives false rather than a fallback face. Thread-safe.
bool resolveFontName(const std::string& name, ResolvedFont& out);

/// Adds or replaces an alias: `name` resolves like the fontconfig pattern `pattern` (for example
/// "Liberation Sans:style=Bold"), but only to a face whose family is the pattern's family. Later
/// aliases of the same name are tried first.
void registerFontAlias(const std::string& name, const std::string& pattern);

/// The name of the interface font ("system" or "system-bold"), always resolvable after set-up.
const char* systemFontName(bool bold = false);

} // namespace platform
