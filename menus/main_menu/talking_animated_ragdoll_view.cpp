#include "menus/main_menu/talking_animated_ragdoll_view.h"

#include "core/file_mgr.h"
#include "core/random.h"
#include "gameplay/user_data.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "menus/progression/awards.h"
#include "menus/screen_routes.h"
#include "online/plus/plus_application_addon.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "shell/analytics_event.h"
#include "shell/kit/view_utilities.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {

/// The full paths of the files in the sound folder "snd" matching `pattern`, under every search path,
/// sorted so that a seeded run picks the same lines.
std::vector<std::string> soundFilesMatching(const std::string& pattern) {
    std::vector<std::string> directories;
    file::FileMgr::getAbsolutePaths("snd", directories);
    std::vector<std::string> out;
    for (const std::string& directory : directories) {
        std::vector<std::string> names;
        file::FileMgr::scanDirWithPattern(names, directory, pattern, file::ListAs::Names);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            out.push_back(directory + file::FileMgr::path_separator + name);
    }
    return out;
}

} // namespace

TalkingAnimatedRagdollView::TalkingAnimatedRagdollView(const ui::Rect& frame,
                                                       std::weak_ptr<ui::ViewController> screen,
                                                       LevelDataSource::Ptr levelData)
    : AnimatedRagdollView(frame), m_screen(std::move(screen)), m_levelData(std::move(levelData)) {
    // The picture keeps its place at the bottom-left corner when the owner makes the view larger.
    imageView()->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
    for (int i : kPokeSequence)
        m_pokeFrames.push_back(frames()[std::size_t(i)]);
    m_soundFiles = soundFilesMatching("one_liners_ragdoll_*");
    // Each complaint twice, then every one-liner once: a complaint is twice as likely as a one-liner.
    for (const std::string& path : soundFilesMatching("ragdoll_poked_*")) {
        m_pokeSpecificSoundFiles.push_back(path);
        m_pokeSpecificSoundFiles.push_back(path);
    }
    m_pokeSpecificSoundFiles.insert(m_pokeSpecificSoundFiles.end(), m_soundFiles.begin(), m_soundFiles.end());
}

TalkingAnimatedRagdollView::~TalkingAnimatedRagdollView() {
    releaseVoice();
}

void TalkingAnimatedRagdollView::releaseVoice() {
    if (m_soundBuffer)
        sound::SoundMgr::releaseSoundBuffer(m_soundBuffer);
    if (m_soundSource)
        sound::SoundMgr::releaseSoundSource(m_soundSource);
    m_soundBuffer = nullptr;
    m_soundSource = nullptr;
}

void TalkingAnimatedRagdollView::didWave() {
    playSoundWithCountModifier(m_waveCount % 2, m_soundFiles);
    ++m_waveCount;
}

void TalkingAnimatedRagdollView::playSoundWithCountModifier(int modifier, const std::vector<std::string>& pool) {
    if (PlusApplicationAddon::chromeVisible() || modifier > 0)
        return;
    ui::Window* window = this->window();
    if (window == nullptr)
        return;
    // The line is drawn before looking whether the last one still plays: when a line ends goes by the
    // real clock, and the draws after this one (the delays between the waves) must not, or a scripted
    // run would wave at other moments on a faster machine.
    const std::string* path =
        pool.empty() ? nullptr : &pool[std::size_t(rnd::randomi(0, int(pool.size()) - 1))];
    if (m_soundSource && m_soundSource->isPlaying())
        return;
    releaseVoice();
    if (path == nullptr)
        return;
    m_soundBuffer = sound::SoundMgr::getSoundBuffer(*path);
    m_soundSource = sound::SoundMgr::getSoundSource();
    m_soundSource->setBuffer(m_soundBuffer);
    m_soundSource->setVolume(kVoiceVolume);
    // Positions normalised by the window's size: the listener in the middle, the line from the ragdoll.
    const ui::Rect bounds = window->bounds();
    const float width = bounds.width() > 0 ? bounds.width() : 1;
    const float height = bounds.height() > 0 ? bounds.height() : 1;
    sound::SoundMgr::setListenerPosition(Vector3<float>(bounds.midX() / width, bounds.midY() / height, 0));
    const ui::Point p = convertPointToView(center(), nullptr);
    m_soundSource->setPosition(Vector3<float>(p.x / width, p.y / height, 0));
    m_soundSource->play();
}

void TalkingAnimatedRagdollView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    for (const auto& touch : touches) {
        if (touch && touch->tapCount() != 0) {
            poke();
            return;
        }
    }
}

void TalkingAnimatedRagdollView::poke() {
    if (isAnimating())
        return;
    play(m_pokeFrames, kPokeDuration);
    zd2::UserData data;
    const std::vector<std::string>& pool =
        data.totalRagdollPokeCount() < kOneLinerPokes ? m_soundFiles : m_pokeSpecificSoundFiles;
    playSoundWithCountModifier(0, pool);
    data.incrementRagdollPokeCount();
    // The award screen may take this view's screen off the window; keep the view alive meanwhile.
    auto self = std::static_pointer_cast<TalkingAnimatedRagdollView>(shared_from_this());
    Awards& awards = m_awards ? *m_awards : Awards::sharedAwards();
    if (m_levelData && awards.unlockPendingAwardAtPlusIndex(kPokeAwardIndex, *m_levelData)) {
        if (std::optional<unsigned> position = awards.findAwardIndexByPlusIndex(kPokeAwardIndex))
            showAward(*position);
    }
    sendAnalyticsEvent("RAGDOLL_POKE?COUNT=%i", data.totalRagdollPokeCount());
}

ui::NavigationController* TalkingAnimatedRagdollView::navigationController() const {
    auto screen = m_screen.lock();
    return screen ? screen->navigationController() : nullptr;
}

void TalkingAnimatedRagdollView::showAward(unsigned position) {
    ui::NavigationController* navigation = navigationController();
    const auto& makeScreen = ScreenRoutes::current().ragdollAward;
    if (!navigation || !makeScreen)
        return;
    std::shared_ptr<GameTransitionViewControllerTarget> screen = makeScreen({position});
    if (!screen || !screen->transitionViewController())
        return;
    if (auto top = navigation->topViewController())
        screen->setBackgroundImage(getScreenshot(*top));
    std::shared_ptr<GameTransitionViewControllerDelegate> delegate =
        std::static_pointer_cast<TalkingAnimatedRagdollView>(shared_from_this());
    screen->setTransitionDelegate(delegate);
    navigation->pushViewController(screen->transitionViewController(), false);
}

void TalkingAnimatedRagdollView::transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                                                 GameTransitionResult) {
    ui::NavigationController* navigation = navigationController();
    if (navigation && navigation->topViewController() == screen.transitionViewController())
        navigation->popViewController(false);
}
