#include "app/splash_view_controller.h"

#include "app/start_up_read_ahead.h"
#include "menus/main_menu/animated_ragdoll_view.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "shell/kit/asset_provider.h"

using platform::ui::ImageView;
using platform::ui::Point;
using platform::ui::Rect;

SplashViewController::SplashViewController(std::weak_ptr<SplashViewControllerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

SplashViewController::~SplashViewController() {
    // Nothing may reach a splash that is gone.
    if (m_timer)
        m_timer->invalidate();
    platform::ui::RunLoop::main().cancelPerforms(this);
}

void SplashViewController::loadView() {
    auto view = std::make_shared<ImageView>(Rect(0, 0, 480, 320));
    auto picture = start_up_read_ahead::take(start_up_read_ahead::kLaunchPicture);
    view->setImage(
        picture ? picture
                : AssetProvider::assetProvider().newUncachedImageAtPath(start_up_read_ahead::kLaunchPicture));
    view->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(view);
}

void SplashViewController::viewDidAppear(bool) {
    if (auto delegate = m_delegate.lock())
        delegate->splashViewDidAppear(*this);
}

void SplashViewController::startTimer(double seconds) {
    // Pictures the program read ahead go into the shared cache, where the lines below look first.
    AssetProvider& assets = AssetProvider::assetProvider();
    for (const std::string& path : start_up_read_ahead::menuArt())
        if (auto picture = start_up_read_ahead::take(path); picture && !assets.imageForKey(path))
            assets.setImage(picture, path);

    auto background = std::static_pointer_cast<ImageView>(view());
    background->setImage(AssetProvider::assetProvider().imageAtPath("img/UI/menu_bg.png"));
    background->setTransform(platform::ui::AffineTransform::identity());
    background->setFrame(Rect(0, 0, 480, 320));

    auto place = [&](const char* path, Point centre) {
        auto piece = std::make_shared<ImageView>(AssetProvider::assetProvider().imageAtPath(path));
        piece->sizeToFit();
        piece->setCenter(centre);
        background->addSubview(piece);
    };
    place("img/UI/logo.png", kLogoCentre);
    place("img/UI/gear_thick.png", kThickGearCentre);
    place("img/UI/gear_thin.png", kThinGearCentre);
    auto pipe = std::make_shared<ImageView>(
        AssetProvider::assetProvider().imageAtPath("img/UI/menu_pipeoverlay.png"));
    pipe->sizeToFit();
    pipe->setFrame(
        Rect(kPipeOverlayOrigin.x, kPipeOverlayOrigin.y, pipe->frame().width(), pipe->frame().height()));
    background->addSubview(pipe);

    if (m_timer)
        m_timer->invalidate();
    m_timer = platform::ui::RunLoop::main().scheduleTimer(seconds, false, [this](platform::ui::Timer&) {
        m_timer.reset();
        dismissSplash();
    });
    // The main menu that takes over shows these pictures as well. Reading them into the shared cache
    // now, while the splash waits with nothing to do, keeps their decoding out of the menu's first
    // frame; the splash's own first frame comes before it.
    platform::ui::RunLoop::main().cancelPerforms(this, kMenuPicturesPerform);
    platform::ui::RunLoop::main().performAfter(
        kMenuPicturesDelay,
        [] {
            for (const char* path :
                 {MainMenuViewController::kBigButtonImage, MainMenuViewController::kSmallButtonImage,
                  MainMenuViewController::kTallButtonImage, AnimatedRagdollView::kStripPath})
                AssetProvider::assetProvider().imageAtPath(path);
        },
        this, kMenuPicturesPerform);
}

void SplashViewController::dismissSplash() {
    if (auto delegate = m_delegate.lock())
        delegate->splashViewFinished(*this);
}
