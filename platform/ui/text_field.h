#pragma once

#include "platform/ui/control.h"
#include "platform/ui/editable_text.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

#include <memory>
#include <string>

namespace platform::ui {

/// A one-line editable text. A tap gives it the keyboard (it becomes the first responder: the one
/// field that the window's typed text and editing keys go to). Typing replaces the selection at the
/// caret; the caret keys move the caret and, with shift, select (by code points, as the text view
/// does). Sends EditingDidBegin and EditingDidEnd when it gains and loses the keyboard,
/// EditingChanged after every change typed or deleted, and EditingDidEndOnExit when the return key
/// ends editing. Control characters are never inserted; a secure field shows a bullet per character.
class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {});
    ~TextField() override;

    const std::string& text() const { return m_content.text(); }
    /// Replaces the text (cut to the maximum length at a character boundary); the caret goes to the
    /// end. Sends no event.
    void setText(std::string text);
    TextRange selectedRange() const { return m_content.selection(); }
    /// Clamped to the text.
    void setSelectedRange(TextRange range);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    void setFont(const Font& font);
    const Font& font() const { return m_label->font(); }
    void setTextColor(const Color& color);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    /// Bytes of UTF-8 the text may hold; 0 for no limit.
    std::size_t maxLength() const { return m_maxLength; }
    void setMaxLength(std::size_t bytes);
    /// What the field shows: the text, a bullet per character when secure, or the placeholder.
    std::string displayedText() const;

    /// Takes the keyboard from whoever has it.
    void becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;
    /// The field that has the keyboard, or null.
    static std::shared_ptr<TextField> firstResponder();

    /// Typed text: replaces the selection, without its control characters, as far as the maximum
    /// length allows (a character that does not fit is left out whole).
    void insertText(const std::string& utf8);
    /// Removes the selection, or the character before the caret.
    void deleteBackward();
    /// Removes the selection, or the character after the caret.
    void deleteForward();
    /// Caret movement; with `extend` the selection grows or shrinks from its anchor.
    void moveLeft(bool extend = false);
    void moveRight(bool extend = false);
    void moveToStart(bool extend = false);
    void moveToEnd(bool extend = false);
    void selectAll();
    /// The return key: EditingDidEndOnExit, then the field gives up the keyboard.
    void returnKeyPressed();

    static constexpr float kInset = 8; ///< points between the box and the text

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void drawRect(Canvas& canvas, const Rect& rect) override;
    void didMoveToWindow() override;

private:
    void refresh();
    /// Removes `range` when it holds anything: EditingChanged.
    void erase(TextRange range);
    /// Points from the field's left edge to the displayed text's code point `position`.
    float offsetOf(std::size_t position) const;

    EditableText m_content;
    std::string m_placeholder;
    bool m_secure = false;
    std::size_t m_maxLength = 0;
    Color m_textColor = Color::black();
    std::shared_ptr<View> m_selection; ///< the highlight behind the selected text
    std::shared_ptr<Label> m_label;
    std::shared_ptr<View> m_caret;
};

} // namespace platform::ui
