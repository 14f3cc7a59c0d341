/*
 * Edits one line of text, with a caret, a selection and a placeholder. `m_content` holds the text
 * and the selection; the methods that change them end in `refresh`, which copies the state to the
 * label, the caret and the selection view and asks for layout and drawing. `layoutSubviews` then
 * places the caret and selection by measuring the label's text. Focus is one pointer shared by all
 * fields, and control events report editing to the outside.
 */
#include "platform/ui/text_field.h"

#include "platform/ui/canvas.h"
#include "platform/ui/text_view.h"

#include <algorithm>

namespace platform::ui {

namespace {

// The field being edited, if any. Being weak, it doesn't keep a removed field alive and locks to
// null once the field is gone.
std::weak_ptr<TextField> g_firstResponder;

const Color kSelectionColor(0.62f, 0.78f, 0.98f, 1);
const Color kCaretColor(0.15f, 0.35f, 0.85f, 1);

/// The longest start of `text` (clean UTF-8) of at most `bytes` bytes that ends on a character
/// boundary.
std::string prefixWithin(const std::string& text, std::size_t bytes) {
    if (bytes >= text.size())
        return text;
    // `bytes` is below the size here, so `text[end]` is in range. Bytes of the form 10xxxxxx
    // continue a character, so the cut moves back to its first byte: "aé" is 61 C3 A9, and a limit
    // of 2 gives "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
    setBackgroundColor(Color::clear());
    // The order of adding sets the stacking: selection behind the text, caret in front. All three
    // ignore touches, leaving them to the field.
    m_selection = std::make_shared<View>();
    m_selection->setBackgroundColor(kSelectionColor);
    m_selection->setUserInteractionEnabled(false);
    m_selection->setHidden(true);
    addSubview(m_selection);
    m_label = std::make_shared<Label>();
    m_label->setBackgroundColor(Color::clear());
    m_label->setFont(Font::systemFont(17));
    m_label->setUserInteractionEnabled(false);
    addSubview(m_label);
    m_caret = std::make_shared<View>();
    m_caret->setBackgroundColor(kCaretColor);
    m_caret->setUserInteractionEnabled(false);
    m_caret->setHidden(true);
    addSubview(m_caret);
    // Needs all three subviews, so it comes last.
    refresh();
}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    // Control characters go before the cut, so they don't use up the limit. Setting text from code
    // sends no editing event.
    std::string clean = withoutControlCharacters(text, false);
    m_content.assign(m_maxLength > 0 ? prefixWithin(clean, m_maxLength) : std::move(clean));
    refresh();
}

void TextField::setSelectedRange(TextRange range) {
    m_content.select(range);
    refresh();
}

void TextField::setPlaceholder(std::string placeholder) {
    m_placeholder = std::move(placeholder);
    refresh();
}

void TextField::setFont(const Font& font) {
    m_label->setFont(font);
    refresh();
}

void TextField::setTextColor(const Color& color) {
    m_textColor = color;
    refresh();
}

void TextField::setSecureTextEntry(bool secure) {
    m_secure = secure;
    refresh();
}

// The limit counts UTF-8 bytes, not characters, and 0 means none. Setting the text again trims
// what is already there.
void TextField::setMaxLength(std::size_t bytes) {
    m_maxLength = bytes;
    setText(text());
}

std::string TextField::displayedText() const {
    if (text().empty())
        return m_placeholder;
    if (!m_secure)
        return text();
    // Bullets stand one for one for the characters, so a caret position in the content is also
    // valid in the shown text. Each bullet takes 3 bytes.
    std::string bullets;
    for (std::size_t i = 0; i < m_content.length(); ++i)
        bullets += "\xe2\x80\xa2";
    return bullets;
}

// The old field or text view resigns first, so its end of editing is reported before this field's
// beginning. Text views track their own focus and are asked separately. The field must be owned by
// a `shared_ptr` for `shared_from_this`.
void TextField::becomeFirstResponder() {
    auto current = g_firstResponder.lock();
    if (current.get() == this)
        return;
    if (current)
        current->resignFirstResponder();
    if (auto view = TextView::firstResponder())
        view->resignFirstResponder();
    g_firstResponder = std::static_pointer_cast<TextField>(shared_from_this());
    refresh();
    sendActionsForControlEvents(ControlEventEditingDidBegin);
}

void TextField::resignFirstResponder() {
    if (!isFirstResponder())
        return;
    // Cleared before `refresh`, which reads the focus to hide the caret and selection.
    g_firstResponder.reset();
    refresh();
    sendActionsForControlEvents(ControlEventEditingDidEnd);
}

bool TextField::isFirstResponder() const {
    return g_firstResponder.lock().get() == this;
}

std::shared_ptr<TextField> TextField::firstResponder() {
    return g_firstResponder.lock();
}

void TextField::insertText(const std::string& utf8) {
    std::string typed = withoutControlCharacters(utf8, false);
    const TextRange range = m_content.selection();
    if (m_maxLength > 0) {
        // The selected bytes will be replaced, so they count as free room. With a limit of 10, 9
        // bytes of text and 2 of them selected, 7 are kept and 3 may be typed. The comparison
        // keeps the unsigned subtraction from wrapping.
        const std::string& current = text();
        const std::size_t replaced =
            byteOffsetOfCodePoint(current, range.end()) - byteOffsetOfCodePoint(current, range.location);
        const std::size_t kept = current.size() - replaced;
        typed = prefixWithin(typed, m_maxLength > kept ? m_maxLength - kept : 0);
    }
    // Typing that cannot go in leaves the selection alone rather than deleting it.
    if (typed.empty())
        return;
    m_content.replace(range, typed);
    refresh();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

// An empty range, meaning there is nothing to delete, sends no change event.
void TextField::erase(TextRange range) {
    if (range.length == 0)
        return;
    m_content.replace(range, {});
    refresh();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::deleteBackward() {
    erase(m_content.backwardDeletion());
}

void TextField::deleteForward() {
    erase(m_content.forwardDeletion());
}

// Like the other moves, this changes the selection but not the text, so no change event is sent.
void TextField::moveLeft(bool extend) {
    m_content.moveLeft(extend);
    refresh();
}

void TextField::moveRight(bool extend) {
    m_content.moveRight(extend);
    refresh();
}

void TextField::moveToStart(bool extend) {
    m_content.moveToStart(extend);
    refresh();
}

void TextField::moveToEnd(bool extend) {
    m_content.moveToEnd(extend);
    refresh();
}

void TextField::selectAll() {
    m_content.selectAll();
    refresh();
}

void TextField::returnKeyPressed() {
    // Sent while the field still has focus. If a handler moves focus to another field, this one
    // has already resigned and the next call does nothing.
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    // Read before the base class handles the end of the touch, which may reset it.
    const bool inside = isTouchInside();
    Control::touchesEnded(touches, event);
    if (inside && isEnabled())
        becomeFirstResponder();
}

void TextField::didMoveToWindow() {
    // A field taken out of its window must not keep receiving text.
    if (window() == nullptr)
        resignFirstResponder();
}

void TextField::refresh() {
    m_label->setText(displayedText());
    m_label->setTextColor(text().empty() ? Color(0.55f, 0.55f, 0.55f, 1) : m_textColor);
    const bool editing = isFirstResponder();
    const bool selecting = m_content.selection().length > 0;
    // While editing, exactly one of caret and selection shows; otherwise both are hidden.
    m_caret->setHidden(!editing || selecting);
    m_selection->setHidden(!editing || !selecting);
    setNeedsLayout();
    setNeedsDisplay();
}

// Converts a position in characters to an x by measuring the shown text before it. Using the
// label's text makes secure fields measure bullets. With empty text the label holds the
// placeholder, which must not push the caret along.
float TextField::offsetOf(std::size_t position) const {
    if (position == 0 || text().empty() || !font().isValid())
        return kInset;
    const std::string shown = m_label->text();
    return kInset + font().sizeOfLine(shown.substr(0, byteOffsetOfCodePoint(shown, position))).width;
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    m_label->setFrame({kInset, 0, std::max(0.f, b.width() - 2 * kInset), b.height()});
    const float lineHeight = font().isValid() ? font().lineHeight() : 17;
    const float top = (b.height() - lineHeight) / 2;
    const float right = b.width() - kInset;
    const TextRange selection = m_content.selection();
    // Text wider than the field would carry the caret out, so it stops at the right inset. Both
    // selection ends are held to the same edge, so a selection wholly beyond it has zero width.
    const float x = std::min(offsetOf(selection.location) + 1, right);
    m_caret->setFrame({x, top, 2, lineHeight});
    const float from = std::min(offsetOf(selection.location), right);
    const float to = std::min(offsetOf(selection.end()), right);
    m_selection->setFrame({from, top, to - from, lineHeight});
}

void TextField::drawRect(Canvas& canvas, const Rect&) {
    const Rect b = bounds();
    canvas.beginPath();
    // The half-point inset centres a 1-point line on 0.5, so it covers 0 to 1 and stays inside the
    // bounds.
    canvas.addRoundedRect({0.5f, 0.5f, b.width() - 1, b.height() - 1}, 6);
    canvas.setFillColor(Color(1, 1, 1, isEnabled() ? 1.f : 0.6f));
    canvas.fillPath();
    canvas.beginPath();
    canvas.addRoundedRect({0.5f, 0.5f, b.width() - 1, b.height() - 1}, 6);
    canvas.setStrokeColor(isFirstResponder() ? kCaretColor : Color(0.45f, 0.45f, 0.45f, 1));
    canvas.setLineWidth(isFirstResponder() ? 2 : 1);
    canvas.strokePath();
}

} // namespace platform::ui
