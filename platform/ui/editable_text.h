#pragma once
// The text being edited in a text view or a text field, with its caret and selection. Positions and
// ranges count code points (never bytes), so an edit can never split a character. The views decide
// what may change (their delegate, a length limit); this only keeps the text and the caret right.

#include <cstddef>
#include <string>

namespace platform::ui {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

/// Code points of UTF-8 text (a malformed byte counts as one).
std::size_t codePointCount(const std::string& utf8);
/// Byte offset of code point `index` (the text's size when past its end).
std::size_t byteOffsetOfCodePoint(const std::string& utf8, std::size_t index);
/// `text` without control characters and malformed sequences; the line break stays when asked.
std::string withoutControlCharacters(const std::string& text, bool keepLineBreaks);

class EditableText {
public:
    const std::string& text() const { return m_text; }
    std::size_t length() const { return codePointCount(m_text); }
    TextRange selection() const { return m_selection; }

    /// Replaces the whole text as it is; the caret goes to the end.
    void assign(std::string text);
    /// Clamped to the text; the anchor is its start.
    void select(TextRange range);
    void selectAll();
    /// Whether `range` lies within the text.
    bool contains(TextRange range) const;
    /// Puts `text` in place of `range` (which must lie within the text); the caret ends after it.
    void replace(TextRange range, const std::string& text);
    /// What backspace and delete remove: the selection, else the character before (after) the caret;
    /// empty when there is none.
    TextRange backwardDeletion() const;
    TextRange forwardDeletion() const;

    /// Caret movement; with `extend` the selection grows or shrinks from its anchor.
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveToStart(bool extend);
    void moveToEnd(bool extend);

private:
    void moveCaret(std::size_t to, bool extend);
    /// The moving end of the selection: the one away from the anchor.
    std::size_t head() const;

    std::string m_text;
    TextRange m_selection;
    std::size_t m_anchor = 0;
};

} // namespace platform::ui
