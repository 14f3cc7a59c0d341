#pragma once
// The options screen: sound effects, music and laser sight switched on and off on a panel that slides
// in from the right, under two turning gears and the screen's title.

#include "menus/panel_screen.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

#include <memory>

class OptionSwitch;
class SlideInView;

/// Reached from the main menu (over the menu's backdrop) and from the pause menu (over a picture of the
/// paused game). Every change is stored at once through the game options and reported to analytics,
/// and only a real change: a switch that comes to rest on the value already stored stores, announces
/// and sounds nothing. Leaving as on every panel screen: the back button, once; the gears stop at the
/// tap and the screen pops when the panel is out. A new screen is made for every visit. Main thread only.
class OptionsViewController : public PanelScreen<platform::ui::ViewController> {
public:
    using Ptr = std::shared_ptr<OptionsViewController>;

    enum Tag {
        kLargeGearTag = 4,
        kSmallGearTag = 5,
        kTitleTag = 6,
        kSoundTag = 10,
        kMusicTag = 11,
        kLaserSightTag = 12,
        kBackgroundTag = 20,
        kPanelTag = 30,
    };
    static constexpr const char* kDefaultBackground = "img/UI/menu_bg.png";
    static constexpr const char* kLargeGearImage = "img/UI/Options_Gear.png";
    static constexpr const char* kSmallGearImage = "img/UI/Options_Gear2.png";
    static constexpr const char* kTitleImage = "img/UI/Options_title.png";
    static constexpr double kLargeGearTurn = 15; ///< seconds per turn, clockwise
    static constexpr double kSmallGearTurn = 9;  ///< seconds per turn, anticlockwise

    static Ptr create();
    OptionsViewController() : PanelScreen(kBackgroundTag, kPanelTag) {}

    platform::ui::Image::Ptr backgroundImage() const { return m_backgroundImage; }
    /// The picture behind the panel (builds the view when it is not built yet).
    void setBackgroundImage(platform::ui::Image::Ptr image);

    void loadView() override;
    /// The panel slides in, the gears turn.
    void viewWillAppear(bool animated) override;

private:
    /// A switch came to rest: stores its value, reports it and clicks, when the value changed.
    void optionChanged(OptionSwitch& option);
    /// The panel has slid out: the screen goes (no animation).
    void onBackButtonClicked(SlideInView& panel) override;
    /// The moment the back button is tapped: the gears stop, the exit sound.
    void handleOnBack() override;
    void startAnimatingGears();
    /// The gears jump back to their first angle.
    void stopAnimatingGears();

    platform::ui::Image::Ptr m_backgroundImage;
};
