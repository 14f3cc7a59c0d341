#pragma once
// The full-screen panel whose content slides in from the right behind a back button.

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

#include <functional>
#include <memory>

class SlideInView;

/// Hears when a panel has finished sliding in. Held weakly.
class SlideInViewDelegate {
public:
    virtual ~SlideInViewDelegate() = default;
    virtual void slideInViewDidFinishAnimatingIn(SlideInView& /*panel*/) {}
};

/// The panel of the options, room score, new awards and network introduction screens. It is built
/// parked off screen (container at x 481, the 22-point border at x −22, the back button above the top
/// edge), slides in once with `animateIn` and out once with `animateOut` (or a tap on the back button),
/// after which the action removes the screen. Once it starts sliding out, neither its back button nor
/// its content takes touches: one tap, one action. Main thread only.
class SlideInView : public platform::ui::View {
public:
    using Ptr = std::shared_ptr<SlideInView>;
    /// Called with the panel when it has slid out (the screen's back handler).
    using Action = std::function<void(SlideInView&)>;

    static constexpr float kBorderWidth = 22;     ///< points
    /// Points from the top of the panel to the top of the board's bottom rail (the board's last 14
    /// points): the content ends above it.
    static constexpr float kBottomRailTop = 306;
    static constexpr double kSlideDuration = 0.75; ///< seconds, container and back button
    static constexpr double kBorderDuration = 0.25; ///< seconds, the border's slide in
    static constexpr const char* kDefaultBackground = "img/UI/options_bg.png";
    static constexpr const char* kBackButtonImage = "img/UI/backbutton_bg.png";

    /// A panel over the main screen's bounds with `background` (null: "img/UI/options_bg.png" from the
    /// asset provider); `action` runs once the panel has slid out.
    static Ptr create(Action action, platform::ui::Image::Ptr background = nullptr);

    /// Held by shared_ptr (`create`), as every view is.
    SlideInView(Action action, platform::ui::Image::Ptr background = nullptr);

    /// The clear view inside the sliding container that callers fill.
    std::shared_ptr<platform::ui::View> contentView() const { return m_contentView; }
    /// The width in which the content view's content stands centred on the board that shows: the board
    /// runs on past the window's right edge, so the content keeps as much room at that edge as the
    /// content view keeps from the left rail. Every panel screen lays its content out in it, so that
    /// nothing moves as the player goes from one to the next.
    float centredContentWidth() const;
    /// The back button; callers may add targets of their own (they run after the panel's).
    std::shared_ptr<platform::ui::Button> backButton() const { return m_backButton; }
    std::shared_ptr<platform::ui::ImageView> container() const { return m_container; }
    std::shared_ptr<platform::ui::ImageView> border() const { return m_border; }
    std::shared_ptr<SlideInViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<SlideInViewDelegate> delegate) { m_delegate = std::move(delegate); }

    /// Slides the border (0.25 s, linear) and the container and back button (0.75 s, ease-out) in; the
    /// delegate hears when the container is in.
    void animateIn();
    /// Slides everything out (0.75 s, ease-out), then runs the action. Only the first call acts.
    void animateOut();
    /// Whether the panel has started sliding out.
    bool isLeaving() const { return m_leaving; }
    void hideBackButton();

private:
    void backButtonClicked();
    void animationDidStop(bool slidIn);

    Action m_action;
    std::shared_ptr<platform::ui::ImageView> m_container;
    std::shared_ptr<platform::ui::ImageView> m_border;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::View> m_contentView;
    std::weak_ptr<SlideInViewDelegate> m_delegate;
    bool m_leaving = false;
};
