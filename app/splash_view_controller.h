#pragma once
// The splash: the launch picture while the game starts, then the main menu's background art until the
// menu takes over.

#include "platform/ui/image_view.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view_controller.h"

#include <memory>

class SplashViewController;

/// Hears the splash; both optional. Held weakly by the splash.
class SplashViewControllerDelegate {
public:
    virtual ~SplashViewControllerDelegate() = default;
    /// The splash's time is up.
    virtual void splashViewFinished(SplashViewController&) {}
    virtual void splashViewDidAppear(SplashViewController&) {}
};

class SplashViewController : public platform::ui::ViewController {
public:
    /// Positions (view centres, points) of the main menu's pieces, which the splash shows first.
    static constexpr platform::ui::Point kLogoCentre{240, 160};
    static constexpr platform::ui::Point kThickGearCentre{18, -55};
    static constexpr platform::ui::Point kThinGearCentre{460, 341};
    static constexpr platform::ui::Point kPipeOverlayOrigin{344, 304};

    explicit SplashViewController(std::weak_ptr<SplashViewControllerDelegate> delegate);
    ~SplashViewController() override;

    /// An image view showing the launch picture "Default.png", landscape as the window is.
    void loadView() override;
    void viewDidAppear(bool animated) override;
    /// Shows the main menu's background, logo, gears and pipe overlay, then tells the delegate
    /// `splashViewFinished` after `seconds`. Meanwhile, `kMenuPicturesDelay` seconds in, the menu's
    /// other pictures are read into the shared picture cache.
    void startTimer(double seconds);
    static constexpr double kMenuPicturesDelay = 0.1;

    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

private:
    static constexpr const char* kMenuPicturesPerform = "read the menu's pictures";
    void dismissSplash();

    std::weak_ptr<SplashViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::ui::Timer> m_timer; ///< the one-shot dismissal, while pending
};
