#include "platform/ui/text_field.h"

#include "platform/ui/canvas.h"
#include "platform/ui/text_view.h"

namespace platform::ui {

namespace {

std::weak_ptr<TextField> g_firstResponder;

bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

/// Byte length of the UTF-8 sequence that starts with `c` (1 for anything malformed).
std::size_t sequenceLength(unsigned char c) {
    if (c >= 0xf0 && c <= 0xf4)
        return 4;
    if (c >= 0xe0)
        return 3;
    if (c >= 0xc2)
        return 2;
    return 1;
}

/// The characters of `text` (UTF-8), without control characters and malformed sequences.
std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = sequenceLength(c);
        bool ok = (c >= 0x20 && c != 0x7f && c < 0x80) || (n > 1 && i + n <= text.size());
        for (std::size_t k = 1; ok && k < n; ++k)
            ok = isContinuation(static_cast<unsigned char>(text[i + k]));
        if (ok && n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)
            ok = false; // C1 control characters
        if (ok)
            out.push_back(text.substr(i, n));
        i += ok ? n : 1;
    }
    return out;
}

} // namespace

TextField::TextField(const Rect& frame) : Control(frame) {
    setBackgroundColor(Color::clear());
    m_label = std::make_shared<Label>();
    m_label->setBackgroundColor(Color::clear());
    m_label->setFont(Font::systemFont(17));
    m_label->setUserInteractionEnabled(false);
    addSubview(m_label);
    m_caret = std::make_shared<View>();
    m_caret->setBackgroundColor(Color(0.15f, 0.35f, 0.85f, 1));
    m_caret->setUserInteractionEnabled(false);
    m_caret->setHidden(true);
    addSubview(m_caret);
    refresh();
}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    m_text.clear();
    for (const std::string& ch : charactersOf(text)) {
        if (m_maxLength > 0 && m_text.size() + ch.size() > m_maxLength)
            break;
        m_text += ch;
    }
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

void TextField::setMaxLength(std::size_t bytes) {
    m_maxLength = bytes;
    setText(m_text);
}

std::string TextField::displayedText() const {
    if (m_text.empty())
        return m_placeholder;
    if (!m_secure)
        return m_text;
    std::string bullets;
    for (std::size_t i = 0; i < charactersOf(m_text).size(); ++i)
        bullets += "\xe2\x80\xa2";
    return bullets;
}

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
    bool changed = false;
    for (const std::string& ch : charactersOf(utf8)) {
        if (m_maxLength > 0 && m_text.size() + ch.size() > m_maxLength)
            break;
        m_text += ch;
        changed = true;
    }
    if (!changed)
        return;
    refresh();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::deleteBackward() {
    if (m_text.empty())
        return;
    std::size_t end = m_text.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(m_text[end])))
        --end;
    m_text.erase(end);
    refresh();
    sendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::returnKeyPressed() {
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    const bool inside = isTouchInside();
    Control::touchesEnded(touches, event);
    if (inside && isEnabled())
        becomeFirstResponder();
}

void TextField::didMoveToWindow() {
    if (window() == nullptr)
        resignFirstResponder();
}

void TextField::refresh() {
    m_label->setText(displayedText());
    m_label->setTextColor(m_text.empty() ? Color(0.55f, 0.55f, 0.55f, 1) : m_textColor);
    m_caret->setHidden(!isFirstResponder());
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    m_label->setFrame({kInset, 0, std::max(0.f, b.width() - 2 * kInset), b.height()});
    const float lineHeight = font().isValid() ? font().lineHeight() : 17;
    const float width = m_text.empty() || !font().isValid() ? 0 : font().sizeOfLine(m_label->text()).width;
    const float x = std::min(kInset + width + 1, b.width() - kInset);
    m_caret->setFrame({x, (b.height() - lineHeight) / 2, 2, lineHeight});
}

void TextField::drawRect(Canvas& canvas, const Rect&) {
    const Rect b = bounds();
    canvas.beginPath();
    canvas.addRoundedRect({0.5f, 0.5f, b.width() - 1, b.height() - 1}, 6);
    canvas.setFillColor(Color(1, 1, 1, isEnabled() ? 1.f : 0.6f));
    canvas.fillPath();
    canvas.beginPath();
    canvas.addRoundedRect({0.5f, 0.5f, b.width() - 1, b.height() - 1}, 6);
    canvas.setStrokeColor(isFirstResponder() ? Color(0.15f, 0.35f, 0.85f, 1) : Color(0.45f, 0.45f, 0.45f, 1));
    canvas.setLineWidth(isFirstResponder() ? 2 : 1);
    canvas.strokePath();
}

} // namespace platform::ui
