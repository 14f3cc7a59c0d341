#pragma once
// An on/off switch that the player flips by tapping it or dragging it sideways between two pages.

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <memory>

/// A paging switch over a content view drawn by the caller: the part of the content seen at offset 0
/// stands for on (page 0), the part seen at the last page's offset for off (page 1). A tap flips it with
/// a scroll animation, at whose end the page shown is stored and announced (always, changed or not); a
/// drag settles on a page and stores it only when it differs, decided once the scrolling has come to
/// rest, not at the release. `setOn` sends the value-changed actions on every call, changed or not,
/// after moving the page. Main thread only.
class OptionSwitch : public platform::ui::Control, public platform::ui::ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<OptionSwitch>;

    /// A switch that is on, ready for use.
    static Ptr create(const platform::ui::Rect& frame);

    explicit OptionSwitch(const platform::ui::Rect& frame);

    bool isOn() const { return m_on; }
    /// Stores the state (and sends the value-changed actions); scrolls to its page when the page shown
    /// disagrees.
    void setOn(bool on, bool animated);
    void setOn(bool on) { setOn(on, false); }
    /// Flips the page shown (the value follows when the scrolling ends).
    void toggle(bool animated);

    std::shared_ptr<platform::ui::View> contentView() const { return m_content; }
    /// The content, wider than the switch: its size becomes the scroll view's content size.
    void setContentView(std::shared_ptr<platform::ui::View> view);
    std::shared_ptr<platform::ui::View> backgroundView() const { return m_bg; }
    /// Put behind everything else.
    void setBackgroundView(std::shared_ptr<platform::ui::View> view);
    std::shared_ptr<platform::ui::Label> titleLabel() const { return m_title; }
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return m_sv; }
    platform::ui::EdgeInsets contentInset() const;
    void setContentInset(const platform::ui::EdgeInsets& insets);
    platform::ui::EdgeInsets titleInset() const;
    void setTitleInset(const platform::ui::EdgeInsets& insets);

    /// Page geometry: ceil(content width ÷ width) pages; the stride is the last page's offset; the page
    /// shown is 0 exactly at offset 0, 1 anywhere beyond.
    unsigned pageCount() const;
    float pageStride() const;
    unsigned currentPage() const;
    void setCurrentPage(unsigned page, bool animated);

    void setHighlighted(bool highlighted) override;
    void didMoveToSuperview() override;

    // The scroll view's callbacks.
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scrollView) override;

    /// Called by the switch's scroll view when a touch on it ends without dragging.
    void touchedUpInside();

private:
    void setUp();
    void onChanged();
    /// The page at rest decides the value, once.
    void settle();

    std::shared_ptr<platform::ui::ScrollView> m_sv;
    std::shared_ptr<platform::ui::View> m_bg;
    std::shared_ptr<platform::ui::View> m_content;
    std::shared_ptr<platform::ui::Label> m_title;
    bool m_on = true;
};
