#include "shell/kit/option_switch.h"

#include "platform/ui/image_view.h"

#include <cmath>

namespace ui = platform::ui;

namespace {

/// The switch's scroll view: a touch on it lights the switch up, and one that ends without dragging
/// flips it.
class SwitchScrollView : public ui::ScrollView {
public:
    SwitchScrollView(const ui::Rect& frame, OptionSwitch* owner) : ScrollView(frame), m_owner(owner) {}

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override {
        m_owner->setHighlighted(true);
        ScrollView::touchesBegan(touches, event);
    }
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override {
        m_owner->setHighlighted(true);
        ScrollView::touchesMoved(touches, event);
    }
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override {
        // A drag ends in the scroll view's own callbacks (the page at rest decides); only a tap flips.
        bool dragged = isDragging();
        m_owner->setHighlighted(false);
        if (!dragged)
            m_owner->touchedUpInside();
        ScrollView::touchesEnded(touches, event);
    }
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override {
        m_owner->setHighlighted(false);
        ScrollView::touchesCancelled(touches, event);
    }

private:
    OptionSwitch* m_owner; ///< the switch holds this view
};

} // namespace

OptionSwitch::Ptr OptionSwitch::create(const ui::Rect& frame) {
    auto control = std::make_shared<OptionSwitch>(frame);
    control->setUp();
    return control;
}

OptionSwitch::OptionSwitch(const ui::Rect& frame) : Control(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    ui::Rect area(0, 0, frame.width(), frame.height());
    m_bg = std::make_shared<ui::View>();
    m_bg->setBackgroundColor(ui::Color::clear());
    m_sv = std::make_shared<SwitchScrollView>(area, this);
    m_sv->setPagingEnabled(true);
    m_sv->setBounces(false);
    m_sv->setShowsHorizontalScrollIndicator(false);
    m_sv->setShowsVerticalScrollIndicator(false);
    m_sv->setDirectionalLockEnabled(true);
    m_sv->setDelaysContentTouches(false);
    m_sv->setBackgroundColor(ui::Color::clear());
    m_sv->setClipsToBounds(true);
    m_title = std::make_shared<ui::Label>(area);
    m_title->setBackgroundColor(ui::Color::clear());
    addSubview(m_bg);
    addSubview(m_sv);
    addSubview(m_title);
    addTarget(this, [this](ui::Control&) { touchedUpInside(); }, ui::ControlEventTouchUpInside);
}

void OptionSwitch::setUp() {
    // The scroll view holds its delegate weakly, so the switch must be owned by a shared_ptr first.
    m_sv->setDelegate(std::static_pointer_cast<OptionSwitch>(shared_from_this()));
}

void OptionSwitch::didMoveToSuperview() {
    if (!m_sv->delegate())
        setUp(); // made with make_shared rather than `create`
}

void OptionSwitch::setContentView(std::shared_ptr<ui::View> view) {
    if (m_content)
        m_content->removeFromSuperview();
    m_content = std::move(view);
    if (!m_content)
        return;
    m_sv->addSubview(m_content);
    m_sv->setContentSize(m_content->frame().size);
}

void OptionSwitch::setBackgroundView(std::shared_ptr<ui::View> view) {
    if (m_bg)
        m_bg->removeFromSuperview();
    m_bg = std::move(view);
    if (m_bg)
        insertSubview(m_bg, 0);
}

ui::EdgeInsets OptionSwitch::contentInset() const {
    ui::Rect f = m_sv->frame();
    return {f.y(), f.x(), bounds().height() - f.maxY(), bounds().width() - f.maxX()};
}

void OptionSwitch::setContentInset(const ui::EdgeInsets& insets) {
    m_sv->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()).inset(insets));
}

ui::EdgeInsets OptionSwitch::titleInset() const {
    ui::Rect f = m_title->frame();
    return {f.y(), f.x(), bounds().height() - f.maxY(), bounds().width() - f.maxX()};
}

void OptionSwitch::setTitleInset(const ui::EdgeInsets& insets) {
    m_title->setFrame(ui::Rect(0, 0, bounds().width(), bounds().height()).inset(insets));
}

unsigned OptionSwitch::pageCount() const {
    float width = m_sv->bounds().width();
    float content = m_sv->contentSize().width;
    if (width <= 0 || content <= 0)
        return 1;
    return unsigned(std::ceil(content / width));
}

float OptionSwitch::pageStride() const {
    float width = m_sv->bounds().width();
    return width - (width * float(pageCount()) - m_sv->contentSize().width);
}

unsigned OptionSwitch::currentPage() const {
    float content = m_sv->contentSize().width;
    float x = m_sv->contentOffset().x;
    if (content <= 0 || x <= 0)
        return 0;
    return unsigned(std::ceil(x / content));
}

void OptionSwitch::setCurrentPage(unsigned page, bool animated) {
    m_sv->setContentOffset({float(page) * pageStride(), 0}, animated);
}

void OptionSwitch::setOn(bool on, bool animated) {
    m_on = on;
    unsigned page = currentPage();
    if ((on && page != 0) || (!on && page == 0))
        toggle(animated);
    // Listeners hear the change once the page has moved (or, animated, has started to move).
    onChanged();
}

void OptionSwitch::toggle(bool animated) {
    setCurrentPage(currentPage() == 0 ? 1 : 0, animated);
}

void OptionSwitch::touchedUpInside() {
    toggle(true);
}

void OptionSwitch::onChanged() {
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void OptionSwitch::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    if (auto image = std::dynamic_pointer_cast<ui::ImageView>(m_content))
        image->setHighlighted(highlighted);
    else if (auto control = std::dynamic_pointer_cast<ui::Control>(m_content))
        control->setHighlighted(highlighted);
    else if (auto label = std::dynamic_pointer_cast<ui::Label>(m_content))
        label->setHighlighted(highlighted);
}

void OptionSwitch::settle() {
    bool pageOn = currentPage() == 0;
    if (pageOn != m_on)
        setOn(pageOn);
}

void OptionSwitch::scrollViewWillBeginDragging(ui::ScrollView&) {
    setHighlighted(true);
}

void OptionSwitch::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    setHighlighted(false);
    // Released between the pages: the page it settles on decides, not the page it was let go over
    // (which would turn the switch off and on again for a short drag).
    if (!willDecelerate)
        settle();
}

void OptionSwitch::scrollViewDidEndDecelerating(ui::ScrollView&) {
    settle();
}

void OptionSwitch::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    // A flip's animation always ends in storing the page shown, changed or not.
    setOn(currentPage() == 0);
}
