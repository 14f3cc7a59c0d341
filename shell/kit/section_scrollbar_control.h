#pragma once
// A vertical scrollbar for a long list divided into sections.

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

#include <functional>
#include <memory>
#include <vector>

class SectionScrollbarControl;

/// Where the sections of the list are, asked by `reloadData`. The list's owner fills it with calls that
/// hold the owner weakly (`weakCall`); an owner that has gone answers none. Without `countSections` the
/// control has no data source.
struct SectionScrollbarControlDataSource {
    /// How many sections the list has.
    std::function<unsigned(SectionScrollbarControl& control)> countSections;
    /// The section's position as a fraction of the list's scroll range (0 first, 1 last).
    std::function<float(SectionScrollbarControl& control, unsigned section)> locateSection;
    /// How far (a fraction of the same range) the list scrolls beyond the last section.
    std::function<float(SectionScrollbarControl& control)> measureOverflow;
};

/// Hears the slider's moves; every call is optional. Filled like the data source.
struct SectionScrollbarControlDelegate {
    std::function<void(SectionScrollbarControl& control, unsigned section)> willChangeToSection;
    std::function<void(SectionScrollbarControl& control, float percent)> didScrollToPercent;
    std::function<void(SectionScrollbarControl& control)> willScrollToEnd;
};

/// A slider on the right edge whose height position stands for the list's scroll position. Dragging it
/// scrolls (the delegate hears the percent); a tap beside it jumps by a number of sections that grows
/// with the distance (the delegate hears the section), or to the end past the last one. Without a data
/// source, with no sections or with too little height it still moves by percent and never divides by
/// zero. Main thread only.
class SectionScrollbarControl : public platform::ui::Control {
public:
    static constexpr float kDefaultSliderHeight = 35; ///< points, until an image is set
    static constexpr double kTapDuration = 0.3;       ///< seconds
    static constexpr double kSnapDuration = 0.25;     ///< seconds, setScrollPercent animated

    explicit SectionScrollbarControl(const platform::ui::Rect& frame);

    const SectionScrollbarControlDataSource& dataSource() const { return m_dataSource; }
    /// Keeps the data source and reads the section table.
    void setDataSource(SectionScrollbarControlDataSource dataSource);
    const SectionScrollbarControlDelegate& delegate() const { return m_delegate; }
    void setDelegate(SectionScrollbarControlDelegate delegate) { m_delegate = std::move(delegate); }
    /// Reads the section count, the overflow and each section's position again from the data source.
    void reloadData();

    unsigned sectionCount() const { return m_sectionCount; }
    void setSectionCount(unsigned count) { m_sectionCount = count; }
    float scrollOverflow() const { return m_scrollOverflow; }
    const std::vector<float>& sectionPercentages() const { return m_sectionPercentages; }
    const std::vector<float>& sectionYPositions() const { return m_sectionYPositions; }

    platform::ui::Image::Ptr sliderImage() const;
    /// The slider takes the image's size and moves to the right edge, keeping its section.
    void setSliderImage(platform::ui::Image::Ptr image);
    std::shared_ptr<platform::ui::ImageView> sliderView() const { return m_slider; }

    unsigned currentSection() const;
    void setCurrentSection(unsigned section, bool animated);
    float scrollPercent() const;
    void setScrollPercent(float percent, bool animated);

    // Geometry (H the frame height, h the slider height, o the overflow).
    /// H − H × o, never below 0.
    float adjustedFrameHeight() const;
    /// (usable height − h) × p.
    float sliderYPosFromPercent(float percent) const;
    /// y ÷ (usable height − h); 0 when there is no room to move.
    float scrollPercentForY(float y) const;
    /// p within 0 … 1 + o.
    float clampPercent(float percent) const;
    /// min(s, section count − 1); 0 with no sections.
    unsigned clampSection(unsigned section) const;
    /// The slider y of the section (0 without a table).
    float scrollPositionForSection(unsigned section) const;
    /// The section whose position is nearest to y (the midpoint goes to the upper one).
    unsigned closestSection(float y) const;

    /// Key-value style announcements for whoever follows "currentSection" and "scrollPercent": called
    /// with (key, false) before a change and (key, true) after it.
    void setChangeObserver(std::function<void(const char* key, bool done)> observer) {
        m_observer = std::move(observer);
    }

    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

private:
    float sliderX() const;
    void announce(const char* key, bool done);

    std::shared_ptr<platform::ui::ImageView> m_slider;
    unsigned m_sectionCount = 0;
    float m_scrollOverflow = 0;
    std::vector<float> m_sectionPercentages;
    std::vector<float> m_sectionYPositions;
    SectionScrollbarControlDelegate m_delegate;
    SectionScrollbarControlDataSource m_dataSource;
    std::function<void(const char*, bool)> m_observer;
};
