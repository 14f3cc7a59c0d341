#pragma once

#include "platform/ui/geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class FontFace;
}

namespace platform::ui {

/// How text that does not fit is broken or shortened.
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

/// A font face at a point size. Names resolve through fontconfig ("TimesNewRomanPS-BoldMT" gives a
/// metric-compatible free face); a value type, cheap to copy.
class Font {
public:
    /// The named font, or the system font at that size when the name is unknown.
    static Font named(const std::string& name, float size);
    static Font systemFont(float size);
    static Font boldSystemFont(float size);

    Font() = default;
    bool isValid() const { return m_face != nullptr; }
    const std::string& name() const { return m_name; }
    float pointSize() const { return m_size; }
    Font withSize(float size) const;
    const std::shared_ptr<FontFace>& face() const { return m_face; }
    float lineHeight() const;
    float ascender() const;
    float descender() const;

    /// Width of one line and the line height.
    Size sizeOfLine(const std::string& text) const;
    /// Lines of `text` laid out for `width` (0: no wrapping), at most `maxLines` (0: any).
    std::vector<std::string> layout(const std::string& text, float width, LineBreakMode mode,
                                    int maxLines) const;
    /// Size of the text laid out within `constraint` (a width of 0 does not wrap).
    Size sizeOfText(const std::string& text, Size constraint,
                    LineBreakMode mode = LineBreakMode::WordWrap) const;

private:
    std::shared_ptr<FontFace> m_face;
    std::string m_name;
    float m_size = 17;
};

} // namespace platform::ui
