/*
 * Maps a draggable slider's position to a scroll fraction and to the nearest of a list's sections.
 * The data source supplies the section count, an overflow fraction and a fraction for each
 * section; reloading turns these into a table of slider positions that the section lookups use.
 * The current section and percentage are not stored but worked out from the slider's frame, so
 * moving the slider is what changes them. Drags and taps also tell the observer and the delegate,
 * while the programmatic setters move the slider silently.
 */
#include "shell/kit/section_scrollbar_control.h"

#include <algorithm>
#include <cmath>

namespace ui = platform::ui;

SectionScrollbarControl::SectionScrollbarControl(const ui::Rect& frame) : Control(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    m_slider = std::make_shared<ui::ImageView>(ui::Rect(0, 0, frame.width(), kDefaultSliderHeight));
    m_slider->setBackgroundColor(ui::Color(1, 0, 1)); // magenta until an image is set
    addSubview(m_slider);
}

void SectionScrollbarControl::setDataSource(SectionScrollbarControlDataSource dataSource) {
    m_dataSource = std::move(dataSource);
    reloadData();
}

void SectionScrollbarControl::reloadData() {
    const SectionScrollbarControlDataSource& source = m_dataSource;
    // Without a section counter the previous tables stay as they are.
    if (!source.countSections)
        return;
    m_sectionPercentages.clear();
    m_sectionYPositions.clear();
    m_sectionCount = source.countSections(*this);
    float overflow = source.measureOverflow ? source.measureOverflow(*this) : 0;
    // Must be stored before the loop, since the conversion to slider positions uses it.
    m_scrollOverflow = std::isfinite(overflow) ? overflow : 0;
    m_sectionPercentages.reserve(m_sectionCount);
    m_sectionYPositions.reserve(m_sectionCount);
    for (unsigned i = 0; i < m_sectionCount; ++i) {
        float p = source.locateSection ? source.locateSection(*this, i) : 0;
        if (!std::isfinite(p))
            p = 0; // a list whose last section sits at the top divides by zero in the data source
        m_sectionPercentages.push_back(p);
        m_sectionYPositions.push_back(sliderYPosFromPercent(p));
    }
}

ui::Image::Ptr SectionScrollbarControl::sliderImage() const {
    return m_slider->image();
}

void SectionScrollbarControl::setSliderImage(ui::Image::Ptr image) {
    // Read before anything changes, because it depends on the old slider frame and table. The new
    // height shifts every position, so the table is rebuilt and the slider then snapped to the
    // same section; an offset within the section is lost.
    unsigned section = currentSection();
    m_slider->setBackgroundColor(ui::Color::clear());
    // The size has to be taken before the image is moved from. Null falls back to the bar's width
    // and the default height.
    ui::Size size = image ? image->size() : ui::Size{bounds().width(), kDefaultSliderHeight};
    m_slider->setImage(std::move(image));
    m_slider->setFrame(ui::Rect(bounds().width() - size.width, m_slider->frame().y(), size.width, size.height));
    reloadData();
    setCurrentSection(section, false);
}

// Keeps the slider against the right edge: a 30-point slider in a 44-point bar sits at x = 14.
float SectionScrollbarControl::sliderX() const {
    return bounds().width() - m_slider->bounds().width();
}

float SectionScrollbarControl::adjustedFrameHeight() const {
    float h = frame().height();
    return std::max(0.f, h - h * m_scrollOverflow);
}

// The slider's top travels over the adjusted height less its own height. With a height of 400,
// overflow 0.1 and a 40-point slider the range is 360 - 40 = 320, so 0.5 gives y = 160 and the
// highest fraction, 1.1, gives 352.
float SectionScrollbarControl::sliderYPosFromPercent(float percent) const {
    return (adjustedFrameHeight() - m_slider->bounds().height()) * percent;
}

float SectionScrollbarControl::scrollPercentForY(float y) const {
    float range = adjustedFrameHeight() - m_slider->bounds().height();
    return range > 0 ? y / range : 0; // a bar too short for its slider stays at the top
}

// The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
// requires, even for an overflow under -1.
float SectionScrollbarControl::clampPercent(float percent) const {
    return std::clamp(percent, 0.f, std::max(0.f, 1 + m_scrollOverflow));
}

// The zero check matters because the count is unsigned and 0 - 1 would wrap to a huge number.
unsigned SectionScrollbarControl::clampSection(unsigned section) const {
    return m_sectionCount == 0 ? 0 : std::min(section, m_sectionCount - 1);
}

float SectionScrollbarControl::scrollPositionForSection(unsigned section) const {
    if (m_sectionYPositions.empty())
        return 0;
    return m_sectionYPositions[std::min<std::size_t>(section, m_sectionYPositions.size() - 1)];
}

// Needs the positions in ascending order. With 0, 100 and 200, y = 140 lies below the midpoint 150
// and gives section 1, while 160 gives 2; a tie goes to the earlier section. At or beyond the last
// position the result is one past the last index, so callers must clamp or check it.
unsigned SectionScrollbarControl::closestSection(float y) const {
    // The table may hold fewer entries than a count set by hand.
    std::size_t n = std::min<std::size_t>(m_sectionCount, m_sectionYPositions.size());
    auto begin = m_sectionYPositions.begin(), end = begin + std::ptrdiff_t(n);
    auto i = std::size_t(std::upper_bound(begin, end, y) - begin);
    if (i == 0)
        return 0;
    if (i >= n)
        return unsigned(i);
    float midpoint = (m_sectionYPositions[i - 1] + m_sectionYPositions[i]) / 2;
    return unsigned(y > midpoint ? i : i - 1);
}

unsigned SectionScrollbarControl::currentSection() const {
    return clampSection(closestSection(m_slider->frame().y()));
}

float SectionScrollbarControl::scrollPercent() const {
    return scrollPercentForY(m_slider->frame().y());
}

void SectionScrollbarControl::setCurrentSection(unsigned section, bool animated) {
    ui::Rect target(sliderX(), scrollPositionForSection(section), m_slider->bounds().width(),
                    m_slider->bounds().height());
    if (!animated) {
        m_slider->setFrame(target);
        return;
    }
    long distance = std::labs(long(section) - long(currentSection()));
    // Longer jumps take longer, within 0.25 to 0.5 seconds. Among 10 sections, a jump of 2 gives
    // ln 1.2 = 0.18, raised to 0.25; one of 4 gives ln 1.4 = 0.34; one of 9 gives ln 1.9 = 0.64,
    // cut to 0.5.
    double duration = m_sectionCount == 0 ? 0 : std::log1p(double(distance) / double(m_sectionCount));
    duration = duration > 0.5 ? 0.5 : duration <= 0.25 ? 0.25 : duration;
    View::beginAnimations("snapSlider");
    View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    View::setAnimationDuration(duration);
    m_slider->setFrame(target);
    View::commitAnimations();
}

void SectionScrollbarControl::setScrollPercent(float percent, bool animated) {
    ui::Rect target(sliderX(), sliderYPosFromPercent(clampPercent(percent)), m_slider->bounds().width(),
                    m_slider->bounds().height());
    if (!animated) {
        m_slider->setFrame(target);
        return;
    }
    View::beginAnimations("snapSlider");
    View::setAnimationDuration(kSnapDuration);
    View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    m_slider->setFrame(target);
    View::commitAnimations();
}

// The observer hears each change twice, with false before the slider moves and true afterwards.
void SectionScrollbarControl::announce(const char* key, bool done) {
    if (m_observer)
        m_observer(key, done);
}

void SectionScrollbarControl::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
    Control::touchesMoved(touches, event);
    if (touches.empty())
        return;
    const ui::Touch& touch = *touches.front();
    unsigned before = currentSection();
    ui::Rect slider = m_slider->frame();
    float y = slider.y() + (touch.locationInView(this).y - touch.previousLocationInView(this).y);
    // Converting to a fraction, clamping and converting back confines the slider to its travel;
    // when there is no travel the fraction is 0 and the slider stays at the top.
    float moved = sliderYPosFromPercent(clampPercent(scrollPercentForY(y)));
    unsigned section = closestSection(moved + slider.height() / 2);
    bool sectionChanged = section != before && section < m_sectionCount;
    bool percentChanged = moved != slider.y();
    if (sectionChanged)
        announce("currentSection", false);
    if (percentChanged)
        announce("scrollPercent", false);
    // The frame must be set before the announcements below, since the percentage handed to the
    // delegate is read from it.
    m_slider->setFrame(ui::Rect(sliderX(), moved, slider.width(), slider.height()));
    if (percentChanged) {
        announce("scrollPercent", true);
        if (auto tell = m_delegate.didScrollToPercent) // a copy: the delegate may be replaced while told
            tell(*this, scrollPercent());
    }
    if (sectionChanged)
        announce("currentSection", true);
}

void SectionScrollbarControl::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
    Control::touchesEnded(touches, event);
    if (touches.empty() || touches.front()->tapCount() <= 0)
        return; // the end of a drag
    const ui::Touch& touch = *touches.front();
    unsigned before = currentSection();
    // Positive when the tap is above the slider's middle, which means a jump up.
    float d = m_slider->frame().midY() - touch.locationInView(this).y;
    float usable = adjustedFrameHeight();
    // The jump grows with the distance: with 10 sections and a usable height of 360, a tap 180
    // points away gives 10 / 2.5 × 0.5 = 2 sections. A tap moves by at least one.
    long n = usable > 0 ? std::lround(float(m_sectionCount) / 2.5f * std::fabs(d) / usable) : 1;
    n = std::max(n, 1L);
    // Signed arithmetic: a jump up from section 0 must not wrap round to a huge section.
    long target = d >= 0 ? long(before) - n : long(before) + n;
    // The upper limit is the count itself, one past the last section, and stands for the end of
    // the list. A tap below the slider from the last section therefore goes to the end, as does
    // any tap when there are no sections.
    target = std::clamp(target, 0L, long(m_sectionCount));

    // A copy: the delegate may set another one while it is told.
    const SectionScrollbarControlDelegate delegate = m_delegate;
    View::beginAnimations("snapSlider");
    float y = 0;
    bool toSection = target < long(m_sectionCount);
    if (toSection) {
        target = long(clampSection(unsigned(target)));
        announce("currentSection", false);
        y = scrollPositionForSection(unsigned(target));
    } else {
        y = sliderYPosFromPercent(1 + m_scrollOverflow);
        // Told before the slider is moved, whereas the section callback below comes after the move
        // has been committed.
        if (delegate.willScrollToEnd)
            delegate.willScrollToEnd(*this);
    }
    View::setAnimationDuration(kTapDuration);
    View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
    m_slider->setFrame(ui::Rect(sliderX(), y, m_slider->bounds().width(), m_slider->bounds().height()));
    View::commitAnimations();
    if (toSection) {
        announce("currentSection", true);
        if (delegate.willChangeToSection)
            delegate.willChangeToSection(*this, unsigned(target));
    }
}
