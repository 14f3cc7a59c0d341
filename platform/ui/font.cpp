/*
 * Finds a font face by name and uses it to measure, break and shorten text at one point size. Most
 * of the work is in layout: it wraps the text, refills the lines by character if asked, cuts them
 * to the line limit and last puts an ellipsis into a final line that is too wide. The measuring of
 * whole texts runs on the lines layout returns, so both agree on the breaks. Without a face, text
 * measures as empty, while the line metrics fall back to values that don't need one.
 */
#include "platform/ui/font.h"

#include "platform/font_resolver.h"
#include "platform/text_rasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Cuts a UTF-8 string to `chars` code points from the start (or from the end).
std::string utf8Prefix(const std::string& s, std::size_t chars) {
    std::size_t i = 0, n = 0;
    // Each turn passes one lead byte and the continuation bytes after it, so the cut falls between
    // characters. A count beyond the text returns all of it.
    while (i < s.size() && n < chars) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        ++n;
    }
    return s.substr(0, i);
}

std::size_t utf8Length(const std::string& s) {
    return std::size_t(std::count_if(s.begin(), s.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string utf8Suffix(const std::string& s, std::size_t chars) {
    std::size_t len = utf8Length(s);
    // Also keeps the unsigned subtraction below from wrapping.
    if (chars >= len)
        return s;
    std::string prefix = utf8Prefix(s, len - chars);
    return s.substr(prefix.size());
}

} // namespace

Font Font::named(const std::string& name, float size) {
    Font f;
    f.m_face = FontFace::fromName(name);
    f.m_name = name;
    f.m_size = size;
    if (!f.m_face) {
        f.m_face = FontFace::fromName(systemFontName(false));
        // The name follows the face actually used, so name() reports the system font and not the
        // unknown name asked for.
        f.m_name = systemFontName(false);
    }
    return f;
}

Font Font::systemFont(float size) {
    return named(systemFontName(false), size);
}
Font Font::boldSystemFont(float size) {
    return named(systemFontName(true), size);
}

Font Font::withSize(float size) const {
    Font f = *this;
    f.m_size = size;
    return f;
}

float Font::lineHeight() const {
    return m_face ? m_face->metrics(m_size).lineHeight : m_size * 1.2f;
}
float Font::ascender() const {
    return m_face ? m_face->metrics(m_size).ascent : m_size;
}
float Font::descender() const {
    return m_face ? m_face->metrics(m_size).descent : 0;
}

Size Font::sizeOfLine(const std::string& text) const {
    if (!m_face)
        return {};
    return {std::ceil(measureLine(*m_face, m_size, text)), std::ceil(lineHeight())};
}

std::vector<std::string> Font::layout(const std::string& text, float width, LineBreakMode mode,
                                      int maxLines) const {
    if (!m_face)
        return {};
    // With a limit of one line the text isn't wrapped, so that line keeps the whole paragraph
    // instead of only the words before the first break.
    bool wrap = width > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharacterWrap) &&
                maxLines != 1;
    std::vector<std::string> lines = wrapText(*m_face, m_size, text, wrap ? width : 0);
    if (mode == LineBreakMode::CharacterWrap && wrap) {
        // Break anywhere: refill each paragraph character by character.
        std::vector<std::string> out;
        for (auto& para : wrapText(*m_face, m_size, text, 0)) {
            std::string line;
            for (std::size_t at = 0; at < para.size();) {
                std::size_t end = at + 1;
                while (end < para.size() && (static_cast<unsigned char>(para[end]) & 0xC0) == 0x80)
                    ++end;
                const std::string next = para.substr(at, end - at);
                at = end;
                // The test for an empty line gives a character wider than `width` a line of its
                // own instead of pushing an empty line before it.
                if (!line.empty() && measureLine(*m_face, m_size, line + next) > width) {
                    out.push_back(line);
                    line.clear();
                }
                line += next;
            }
            // Pushed even when empty, so a blank paragraph still takes up a line.
            out.push_back(line);
        }
        lines = out;
    }
    if (maxLines > 0 && int(lines.size()) > maxLines)
        lines.resize(std::size_t(maxLines));
    // Shorten the last line with an ellipsis when truncating.
    if (width > 0 && !lines.empty() &&
        (mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
         mode == LineBreakMode::TruncateMiddle)) {
        std::string& last = lines.back();
        const std::string ellipsis = "\xE2\x80\xA6";
        if (measureLine(*m_face, m_size, last) > width) {
            // Only as many characters from each end as could fit are tried: a line of a million characters
            // costs no more than one that just overflows the label.
            const std::size_t total = utf8Length(last);
            // Doubles until a piece from either end is too wide. If 40 characters of equal width
            // fit out of 1000, it tries 16 and 32 and stops at 64, so the loop below starts from
            // about 64 characters and not 1000.
            std::size_t fits = 16;
            while (fits < total && measureLine(*m_face, m_size, utf8Prefix(last, fits)) <= width &&
                   measureLine(*m_face, m_size, utf8Suffix(last, fits)) <= width)
                fits *= 2;
            // The gap stands for the characters left out; the candidates below never reach it.
            const std::string gap = " ";
            if (fits < total)
                last = mode == LineBreakMode::TruncateTail   ? utf8Prefix(last, fits) + gap
                       : mode == LineBreakMode::TruncateHead ? gap + utf8Suffix(last, fits)
                                                             : utf8Prefix(last, fits) + gap + utf8Suffix(last, fits);
            std::size_t n = utf8Length(last);
            // `keep` counts the ellipsis too, so keep - 1 characters come from the text and the
            // first candidate already drops one. In the middle mode a keep of 6 leaves 5
            // characters, 2 from the front and 3 from the back.
            for (std::size_t keep = n; keep > 0; --keep) {
                std::string candidate;
                if (mode == LineBreakMode::TruncateTail)
                    candidate = utf8Prefix(last, keep - 1) + ellipsis;
                else if (mode == LineBreakMode::TruncateHead)
                    candidate = ellipsis + utf8Suffix(last, keep - 1);
                else
                    candidate = utf8Prefix(last, (keep - 1) / 2) + ellipsis +
                                utf8Suffix(last, (keep - 1) - (keep - 1) / 2);
                // At a keep of 1 the candidate is the ellipsis alone, taken even if it is wider
                // than `width`, so the line never ends up empty.
                if (measureLine(*m_face, m_size, candidate) <= width || keep == 1) {
                    last = candidate;
                    break;
                }
            }
        }
    }
    return lines;
}

Size Font::sizeOfText(const std::string& text, Size constraint, LineBreakMode mode) const {
    if (!m_face)
        return {};
    // No line limit is passed; the height constraint is applied to the total below.
    auto lines = layout(text, constraint.width, mode, 0);
    float w = 0;
    for (auto& l : lines)
        w = std::max(w, measureLine(*m_face, m_size, l));
    float h = float(lines.size()) * lineHeight();
    // Only whole lines count: with a line height of 20, a constraint of 50 allows 40, and one
    // below 20 gives a height of 0.
    if (constraint.height > 0)
        h = std::min(h, std::floor(constraint.height / lineHeight()) * lineHeight());
    // A line that was not wrapped can be wider than the constraint, so the result is capped.
    if (constraint.width > 0)
        w = std::min(w, constraint.width);
    return {std::ceil(w), std::ceil(h)};
}

} // namespace platform::ui
