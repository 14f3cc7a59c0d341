/*
 * Runs the ending as a chain of callbacks: fade out, load the movie, play it, then hand over.
 * viewWillAppear starts the fade, whose end creates the player; the player's preload notice starts
 * playback, and its finished notice leads to goToCredits. A movie that fails to load takes the
 * same way out, so both paths load the credits and hand over through a final animation of no
 * length. The flags m_started and m_handedOver keep each half from running twice, and
 * releaseMoviePlayer is the one place where the player is let go.
 */
#include "menus/ending/game_over_view_controller.h"

#include "core/debug.h"
#include "gameplay/game_options.h"
#include "menus/screen_routes.h"
#include "platform/paths.h"
#include "platform/ui/image_view.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/notification_center.h"
#include "shell/base_application_controller.h"
#include "shell/kit/asset_provider.h"
#include "shell/kit/weak_action.h"

namespace ui = platform::ui;

GameOverViewController::Ptr GameOverViewController::create() {
    return std::make_shared<GameOverViewController>();
}

GameOverViewController::GameOverViewController() {
    // Made now and not at the hand-over, so that setNext has credits to pass the later chain on
    // to. Without a route m_nextResult stays empty until setNext fills it.
    if (const auto& make = ScreenRoutes::current().credits)
        m_next = make();
    if (m_next)
        m_nextResult = GameTransitionResult(m_next);
}

GameOverViewController::~GameOverViewController() {
    releaseMoviePlayer();
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    AssetProvider::assetProvider().purgeUnusedAssetsDeferred();
}

void GameOverViewController::setNext(GameTransitionResult next) {
    // Without credits the ending leads straight to what follows it.
    if (m_next)
        m_next->setNext(std::move(next));
    else
        m_nextResult = std::move(next);
}

std::string GameOverViewController::moviePath() {
    return platform::resourceDir() + "/" + kMovieName;
}

// ---- View life ----

void GameOverViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    root->setBackgroundColor(ui::Color::black());
    m_picture = std::make_shared<ui::ImageView>(backgroundImage());
    m_picture->setFrame(root->bounds());
    m_picture->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_picture->setTag(kBackgroundTag);
    root->addSubview(m_picture);
}

void GameOverViewController::viewDidUnload() {
    m_picture.reset();
    AssetProvider::assetProvider().purgeUnusedAssets();
}

void GameOverViewController::viewWillAppear(bool) {
    if (m_started)
        return; // the ending runs once
    m_started = true;
    zd2::GameOptions options;
    options.setCurrentMusicTrack("");
    ui::View::beginAnimations("game_over_fade_out");
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationDidStop(weakCall(std::static_pointer_cast<GameOverViewController>(ptr()),
                                           [](GameOverViewController& screen, const std::string&, bool,
                                              const std::any&) { screen.fadeOutComplete(); }));
    if (m_picture)
        m_picture->setAlpha(0);
    ui::View::commitAnimations();
}

void GameOverViewController::viewDidDisappear(bool) {
    releaseMoviePlayer();
}

// ---- The movie ----

void GameOverViewController::fadeOutComplete() {
    // A player that exists or a hand-over already made means the ending has moved on, and no
    // second movie may start.
    if (m_mp || m_handedOver)
        return;
    const std::string path = m_moviePath.empty() ? moviePath() : m_moviePath;
    m_mp = ui::MoviePlayer::create(path);
    m_mp->setScalingMode(ui::MovieScalingMode::AspectFill);
    m_mp->setControlStyle(ui::MovieControlStyle::None);
    m_mp->setBackgroundColor(ui::Color::black());
    auto& center = ui::NotificationCenter::defaultCenter();
    // Both observers are tied to this player, so the notices of another movie do not move this
    // screen on.
    center.addObserver(
        this, ui::MoviePlayer::kContentPreloadDidFinishNotification,
        [this](const ui::Notification& notification) { moviePreloadFinished(notification); }, m_mp.get());
    center.addObserver(
        this, ui::MoviePlayer::kPlaybackDidFinishNotification,
        [this](const ui::Notification& notification) { moviePlaybackComplete(notification); }, m_mp.get());
}

void GameOverViewController::moviePreloadFinished(const ui::Notification& notification) {
    // The notice is wanted once; the finished observer stays for the playback.
    ui::NotificationCenter::defaultCenter().removeObserver(this, ui::MoviePlayer::kContentPreloadDidFinishNotification);
    if (!m_mp)
        return;
    // A failure shows as an error in the notice or as a player that is not loaded; either one
    // skips the movie.
    if (notification.userInfo.count(ui::MoviePlayer::kErrorKey) || !m_mp->isLoaded()) {
        // Nothing to show: straight on to the credits, the sound never taken away.
        dbg::print("GameOverViewController: the end movie cannot play (%s)\n", m_mp->error().c_str());
        goToCredits();
        return;
    }
    // Published only past the failure check, and before play, so that the sound is given up by the
    // time the movie starts.
    misc::onWillPlayMovie.publish();
    m_mp->play();
}

void GameOverViewController::moviePlaybackComplete(const ui::Notification&) {
    ui::NotificationCenter::defaultCenter().removeObserver(this, ui::MoviePlayer::kPlaybackDidFinishNotification);
    goToCredits();
}

void GameOverViewController::releaseMoviePlayer() {
    // Moving the player out leaves m_mp null before stop can post anything, so a nested call
    // returns at once. The observers go before the stop for a similar reason: the finished notice
    // it posts is for the sound, and must not reach moviePlaybackComplete and hand over from a
    // screen that is just disappearing.
    auto player = std::move(m_mp);
    if (!player)
        return;
    ui::NotificationCenter::defaultCenter().removeObserver(this, ui::MoviePlayer::kContentPreloadDidFinishNotification);
    ui::NotificationCenter::defaultCenter().removeObserver(this, ui::MoviePlayer::kPlaybackDidFinishNotification);
    // A movie let go while playing would post nothing, and the sound taken away for it would stay away.
    if (player->isPlaying())
        player->stop();
}

void GameOverViewController::goToCredits() {
    auto self = ptr();
    releaseMoviePlayer();
    // Tested after the release, so a repeated call still lets a player go but does not load the
    // credits again, which would put them back to their first level.
    if (m_handedOver)
        return;
    m_handedOver = true;
    // Loaded ahead of the hand-over; the credits' viewWillAppear then finds its source present and
    // goes straight to playing.
    if (m_next)
        m_next->loadCredits();
    fadeIn();
}

void GameOverViewController::fadeIn() {
    // The picture stays hidden: the animation only brings the hand-over to a pass of its own.
    ui::View::beginAnimations("game_over_fade_in");
    ui::View::setAnimationDuration(0);
    ui::View::setAnimationDidStop(weakCall(std::static_pointer_cast<GameOverViewController>(ptr()),
                                           [](GameOverViewController& screen, const std::string&, bool,
                                              const std::any&) { screen.fadeInComplete(); }));
    ui::View::commitAnimations();
}

void GameOverViewController::fadeInComplete() {
    // The delegate may let go of this screen during the call.
    auto self = ptr();
    // The result leads to the credits when there are some, otherwise to what setNext stored.
    if (auto delegate = transitionDelegate())
        delegate->transitionViewControllerFinished(*this, m_nextResult);
}
