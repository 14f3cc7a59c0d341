#pragma once

#include "media/image/font_format.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class FontFace;
}

namespace image {

class Image;

/// An entry of the font cache: a font read from a ".ttf" resource.
struct Font {
    std::shared_ptr<platform::FontFace> m_face; ///< FreeType face; it keeps the file's bytes alive
};

/// The font read from the resource "<name>.ttf" (searched through the file manager, also under
/// "fonts/"), cached for the program's life. Null for an empty name, a name that is not a plain file
/// name, a missing resource or bytes FreeType refuses; a failure is retried on the next request.
Font* getFont(const std::string& name);

/// The installed-font path of `Image::loadText`: measures the lines (shrinking them to the style's
/// maximum width), renders them with fill, outline and shadow and fills `target` (whose pixel vector
/// is `pixels`). False, with a log line, when the bitmap cannot be made.
bool loadTextWithBuiltInFont(const platform::FontFace& font, Image& target,
                             std::vector<unsigned char>& pixels, const std::vector<std::string>& lines,
                             const FontFormat& style);

} // namespace image
