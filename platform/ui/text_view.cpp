/*
 * Keeps an editable text of several lines and draws it with its selection or caret. Typed and
 * deleted text goes through replace(), which filters it, asks the delegate, changes the content
 * and then reports the change; setText() goes round that path. The keyboard belongs to at most one
 * text view at a time, held in a variable shared by the whole class, and taking it first makes the
 * previous holder give it up. drawRect() breaks the text into lines afresh on each call, so no
 * layout has to be kept in step with edits.
 */
#include "platform/ui/text_view.h"

#include "platform/ui/canvas.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/text_field.h"

#include <algorithm>

namespace platform::ui {

namespace {

// Weak, so holding the keyboard doesn't keep a text view alive; once the view is destroyed, lock()
// gives null and nobody is the responder.
std::weak_ptr<TextView> g_firstResponder;

// In UTF-8 the bytes after a character's first have 10 as their top bits. For é (C3 A9), A9 & C0
// is 80, a continuation; C3 & C0 is C0, a first byte.
bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

} // namespace

TextView::TextView(const Rect& frame) : View(frame), m_font(Font::systemFont(17)) {
    setBackgroundColor(Color::white());
}

TextView::~TextView() = default;

// Works on a view that isn't editable too, and sends no textViewDidChange.
void TextView::setText(std::string text) {
    m_content.assign(withoutControlCharacters(text, true));
    setNeedsDisplay();
}

std::size_t TextView::length() const {
    return m_content.length();
}

void TextView::setSelectedRange(TextRange range) {
    m_content.select(range);
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    m_font = font;
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

// A range outside the text is refused, not clamped, and the delegate isn't asked.
bool TextView::replace(TextRange range, const std::string& replacement) {
    if (!m_editable || !m_content.contains(range))
        return false;
    // Filtered before the delegate is asked, so it judges exactly the text that will go in.
    const std::string text = withoutControlCharacters(replacement, true);
    // An empty replacement means deletion. Without this test, typing a lone control character over
    // a selection would delete the selection.
    if (text.empty() && !replacement.empty())
        return false; // nothing but control characters
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, text))
        return false;
    m_content.replace(range, text);
    setNeedsDisplay();
    if (auto d = delegate())
        d->textViewDidChange(*this);
    return true;
}

bool TextView::insertText(const std::string& utf8) {
    return replace(m_content.selection(), utf8);
}

// At the start of the text with nothing selected the range is empty: the result is false and the
// delegate hears nothing.
bool TextView::deleteBackward() {
    const TextRange range = m_content.backwardDeletion();
    return range.length > 0 && replace(range, {});
}

bool TextView::deleteForward() {
    const TextRange range = m_content.forwardDeletion();
    return range.length > 0 && replace(range, {});
}

void TextView::moveLeft(bool extend) {
    m_content.moveLeft(extend);
    setNeedsDisplay();
}

void TextView::moveRight(bool extend) {
    m_content.moveRight(extend);
    setNeedsDisplay();
}

void TextView::moveToStart(bool extend) {
    m_content.moveToStart(extend);
    setNeedsDisplay();
}

void TextView::moveToEnd(bool extend) {
    m_content.moveToEnd(extend);
    setNeedsDisplay();
}

void TextView::selectAll() {
    m_content.selectAll();
    setNeedsDisplay();
}

void TextView::becomeFirstResponder() {
    auto current = g_firstResponder.lock();
    if (current.get() == this)
        return;
    // The old holder resigns before the new one is recorded, so its hide notice and end callback
    // come before this view's show notice and begin callback.
    if (current)
        current->resignFirstResponder();
    if (auto field = TextField::firstResponder())
        field->resignFirstResponder();
    // Needs a view owned by a shared_ptr, since shared_from_this() throws otherwise. Set before
    // the notice goes out, so observers already find this view as the responder.
    g_firstResponder = std::static_pointer_cast<TextView>(shared_from_this());
    setNeedsDisplay();
    NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, this);
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
}

void TextView::resignFirstResponder() {
    if (!isFirstResponder())
        return;
    // Cleared before anyone is told, so a second call made from an observer or the delegate
    // returns at the check above.
    g_firstResponder.reset();
    setNeedsDisplay();
    NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification, this);
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
}

bool TextView::isFirstResponder() const {
    return g_firstResponder.lock().get() == this;
}

std::shared_ptr<TextView> TextView::firstResponder() {
    return g_firstResponder.lock();
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    // The base class hands the touch up to the superviews, so they handle it before the keyboard
    // moves.
    View::touchesEnded(touches, event);
    if (m_editable)
        becomeFirstResponder();
}

// Runs after the window pointer has changed, so null means the view has just left its window and
// can't keep the keyboard.
void TextView::didMoveToWindow() {
    if (window() == nullptr)
        resignFirstResponder();
}

void TextView::drawRect(Canvas& canvas, const Rect& rect) {
    View::drawRect(canvas, rect);
    if (!m_font.isValid())
        return;
    const std::string& text = m_content.text();
    const TextRange selection = m_content.selection();
    const Rect b = bounds();
    const float width = std::max(0.f, b.width() - 2 * kInset);
    const float lineHeight = m_font.lineHeight();
    // Lines break at the text's own line breaks and wrap at words; each line keeps the code-point
    // range it shows so that the caret and the selection land on the right line.
    struct Line {
        std::string text;
        std::size_t first = 0; ///< code point index of its first character
    };
    // Two units run side by side here: `start`, `used` and `take` count bytes, while `index`
    // counts code points, as selections do.
    std::vector<Line> lines;
    std::size_t index = 0;
    std::size_t start = 0;
    // The test is <= so that an empty text, or one ending in a line break, still gets a last empty
    // line for the caret. For "ab\n", `start` becomes 3, equal to the size, and one more round
    // adds that line. pointOf() relies on there being at least one line.
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::size_t used = 0; // bytes of the paragraph placed on lines so far
        do {
            std::string rest = paragraph.substr(used);
            std::size_t take = rest.size();
            // Shorter every round: back to the space before the line's last character, else one character.
            while (take > 0 && m_font.sizeOfLine(rest.substr(0, take)).width > width) {
                std::size_t next = 0;
                if (take >= 2) {
                    // Searching from take - 2 skips a space that already ends the line, so `take`
                    // shrinks each round. "aaa bbb" is cut from 7 bytes to 4, "aaa "; if that is
                    // still too wide, no earlier space is found and it goes to 3.
                    const std::size_t space = rest.rfind(' ', take - 2);
                    if (space != std::string::npos && space > 0)
                        next = space + 1;
                }
                if (next == 0) {
                    next = take - 1;
                    while (next > 0 && isContinuation(static_cast<unsigned char>(rest[next])))
                        --next;
                }
                take = next;
            }
            // Not even one character fits. It is placed all the same, because with `take` at 0
            // `used` would never advance and the loop wouldn't end.
            if (take == 0 && !rest.empty()) {
                take = 1;
                while (take < rest.size() && isContinuation(static_cast<unsigned char>(rest[take])))
                    ++take;
            }
            lines.push_back({rest.substr(0, take), index});
            index += codePointCount(rest.substr(0, take));
            used += take;
        } while (used < paragraph.size());
        if (nl == std::string::npos)
            break;
        ++index; // the line break itself
        start = nl + 1;
    }
    // Picks the last line that starts at or before the position, so a position where a line wraps
    // belongs to the next line. With lines "aaa " and "bbb" starting at 0 and 4, position 4 is the
    // left edge of the second line.
    auto pointOf = [&](std::size_t position) {
        std::size_t line = 0;
        while (line + 1 < lines.size() && lines[line + 1].first <= position)
            ++line;
        const std::size_t inLine = std::min(position - lines[line].first, codePointCount(lines[line].text));
        const std::string prefix =
            lines[line].text.substr(0, byteOffsetOfCodePoint(lines[line].text, inLine));
        return Point{kInset + m_font.sizeOfLine(prefix).width, kInset + float(line) * lineHeight};
    };
    if (isFirstResponder() && selection.length > 0) {
        canvas.setFillColor(Color(0.62f, 0.78f, 0.98f, 1));
        const Point a = pointOf(selection.location);
        const Point z = pointOf(selection.end());
        // Half a point of tolerance, because `y` grows by repeated float addition while z.y comes
        // from a multiplication, and the two may differ slightly. The first line starts at the
        // selection's start, the last stops at its end, and those between span the full width.
        for (float y = a.y; y <= z.y + 0.5f; y += lineHeight) {
            const float x0 = y == a.y ? a.x : kInset;
            const float x1 = y + 0.5f >= z.y ? z.x : kInset + width;
            canvas.fillRect({x0, y, std::max(0.f, x1 - x0), lineHeight});
        }
    }
    // Drawn after the highlight, which would otherwise cover the text. Lines are already broken,
    // so drawing only clips.
    for (std::size_t i = 0; i < lines.size(); ++i)
        canvas.drawText(lines[i].text, {kInset, kInset + float(i) * lineHeight, width + 4, lineHeight},
                        m_font, m_textColor, TextAlignment::Left, LineBreakMode::Clip);
    if (isFirstResponder() && selection.length == 0) {
        const Point caret = pointOf(selection.location);
        canvas.setFillColor(Color(0.15f, 0.35f, 0.85f, 1));
        canvas.fillRect({caret.x, caret.y, 2, lineHeight});
    }
}

} // namespace platform::ui
