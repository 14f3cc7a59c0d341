/*
 * Keeps a UTF-8 string together with a caret or selection counted in code points. The free
 * functions turn those counts into the byte offsets that std::string needs; nothing is cached, so
 * a length or an offset is found by scanning the text. Caret movement ends in moveCaret, which
 * builds the selection from the anchor, the end that stays put. Edits through assign and replace
 * collapse the selection onto the new caret and move the anchor with it.
 */
#include "platform/ui/editable_text.h"

#include "platform/utf8.h"

#include <algorithm>

namespace platform::ui {

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

} // namespace

std::size_t codePointCount(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if (!isContinuation(c))
            ++n;
    return n;
}

std::size_t byteOffsetOfCodePoint(const std::string& utf8, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(utf8[i])))
            continue;
        if (seen == index)
            return i;
        ++seen;
    }
    // Reached for an index at or past the count, so the position after the last character maps to
    // the end and replace can append there.
    return utf8.size();
}

std::string withoutControlCharacters(const std::string& text, bool keepLineBreaks) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = readUtf8Char(text, i);
        const bool ok =
            c.valid && (!isControlCharacter(c.codePoint) || (c.codePoint == '\n' && keepLineBreaks));
        if (ok)
            out.append(text, i, c.length);
        i += c.length;
    }
    return out;
}

void EditableText::assign(std::string text) {
    m_text = std::move(text);
    const std::size_t n = length();
    m_selection = {n, 0};
    m_anchor = n;
}

void EditableText::select(TextRange range) {
    const std::size_t n = length();
    range.location = std::min(range.location, n);
    // The location is clamped first, so this unsigned subtraction can't wrap: with 5 characters,
    // {3, 10} becomes {3, 2}.
    range.length = std::min(range.length, n - range.location);
    m_selection = range;
    m_anchor = range.location;
}

void EditableText::selectAll() {
    m_anchor = 0;
    m_selection = {0, length()};
}

bool EditableText::contains(TextRange range) const {
    const std::size_t n = length();
    // Subtracting instead of adding keeps a huge length from wrapping round and passing the test.
    return range.location <= n && range.length <= n - range.location;
}

void EditableText::replace(TextRange range, const std::string& text) {
    const std::size_t begin = byteOffsetOfCodePoint(m_text, range.location);
    // Both offsets must come from the old text, before it changes. Replacing {1, 2} of "abcd" with
    // "x" gives "axd" and the caret at 2.
    const std::size_t end = byteOffsetOfCodePoint(m_text, range.end());
    m_text.replace(begin, end - begin, text);
    const std::size_t caret = range.location + codePointCount(text);
    m_selection = {caret, 0};
    m_anchor = caret;
}

TextRange EditableText::backwardDeletion() const {
    if (m_selection.length > 0 || m_selection.location == 0)
        return m_selection;
    return {m_selection.location - 1, 1};
}

TextRange EditableText::forwardDeletion() const {
    if (m_selection.length > 0 || m_selection.location >= length())
        return m_selection;
    return {m_selection.location, 1};
}

std::size_t EditableText::head() const {
    // With the anchor at 2, {2, 3} has its head at 5 and {0, 2} at 0.
    return m_selection.location == m_anchor ? m_selection.end() : m_selection.location;
}

void EditableText::moveCaret(std::size_t to, bool extend) {
    to = std::min(to, length());
    if (extend) {
        // A range has no direction, so its location is the lower end: moving to 1 with the anchor
        // at 4 gives {1, 3}.
        m_selection = to < m_anchor ? TextRange{to, m_anchor - to} : TextRange{m_anchor, to - m_anchor};
    } else {
        m_selection = {to, 0};
        m_anchor = to;
    }
}

void EditableText::moveLeft(bool extend) {
    if (!extend && m_selection.length > 0)
        return moveCaret(m_selection.location, false);
    const std::size_t from = head();
    moveCaret(from > 0 ? from - 1 : 0, extend);
}

void EditableText::moveRight(bool extend) {
    if (!extend && m_selection.length > 0)
        return moveCaret(m_selection.end(), false);
    // No end check is needed, as moveCaret clamps; moveLeft has to test for 0 because positions
    // are unsigned.
    moveCaret(head() + 1, extend);
}

void EditableText::moveToStart(bool extend) {
    moveCaret(0, extend);
}

void EditableText::moveToEnd(bool extend) {
    moveCaret(length(), extend);
}

} // namespace platform::ui
