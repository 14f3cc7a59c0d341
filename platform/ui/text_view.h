#pragma once
// An editable text of several lines with a caret and a selection. Positions and ranges count code
// points (never bytes), so a change can never split a character. Every change typed, pasted or
// deleted is first offered to the delegate, which may refuse it; a refused change leaves text, caret
// and selection as they were. A tap gives it the keyboard: it becomes the window's text responder and
// the keyboard notices go out (the dialogs over it make room).

#include "platform/ui/color.h"
#include "platform/ui/editable_text.h"
#include "platform/ui/font.h"
#include "platform/ui/view.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform::ui {

class TextView;

/// Posted when a text view takes the keyboard and when it gives it up.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    /// Asked before every change: `range` (code points of the current text) becomes `replacement`.
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
};

class TextView : public View {
public:
    explicit TextView(const Rect& frame = {});
    ~TextView() override;

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::string& text() const { return m_content.text(); }
    /// Replaces the text without asking the delegate; the caret goes to the end.
    void setText(std::string text);
    /// Code points of the text.
    std::size_t length() const;

    TextRange selectedRange() const { return m_content.selection(); }
    /// Clamped to the text.
    void setSelectedRange(TextRange range);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    void setFont(const Font& font);
    const Font& font() const { return m_font; }
    void setTextColor(const Color& color);

    /// Typed or pasted text replaces the selection (a lone "\n" is the return key: offered as such).
    /// Control characters other than the line break are dropped. False when refused.
    bool insertText(const std::string& utf8);
    /// Deletes the selection, or the character before the caret.
    bool deleteBackward();
    /// Deletes the selection, or the character after the caret.
    bool deleteForward();
    /// Replaces `range` with `replacement` if the delegate agrees; the caret ends after the new text.
    bool replace(TextRange range, const std::string& replacement);

    /// Caret movement; with `extend` the selection grows or shrinks from its anchor.
    void moveLeft(bool extend = false);
    void moveRight(bool extend = false);
    void moveToStart(bool extend = false);
    void moveToEnd(bool extend = false);
    void selectAll();

    void becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;
    /// The text view that has the keyboard, or null.
    static std::shared_ptr<TextView> firstResponder();

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void didMoveToWindow() override;
    void drawRect(Canvas& canvas, const Rect& rect) override;

    static constexpr float kInset = 4; ///< points between the edge and the text

private:
    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<TextViewDelegate> m_delegate;
    EditableText m_content;
    bool m_editable = true;
    Font m_font;
    Color m_textColor = Color(0.2f, 0.2f, 0.2f, 1);
};

} // namespace platform::ui
