// The network introduction where the game screen's chain puts it: second, after the first screen of
// the chain, with that screen's background; it counts down on the test's clock and No Thanks leads on
// to what followed the first screen; a player who has seen it never gets it again. The game offers it
// only on a machine with a connection: the test stands in a wired network of its own, whatever the
// machine has (nothing in the chain goes out to a server: the kit keeps its players in a folder).

#include "game_fixture.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "online/plus/kit_ui.h"
#include "online/plus/local_kit.h"
#include "platform/ui/button.h"
#include "shell/device_information_application_addon.h"

namespace game_test {
namespace {

class PlusIntroductionChainTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        const platform::NetworkSnapshot wired{{{"eth0", true}}, {"eth0"}};
        DeviceInformationApplicationAddon::sharedDeviceInformation()->setReachability(
            std::make_unique<platform::Reachability>([wired] { return std::optional(wired); }));
        kit = std::make_shared<plus::LocalKit>(kitDir.file("plus"));
        kit->launch();
        plus::Kit::setShared(kit);
        plus::KitUI::shared().setKit(kit);
        plus::KitUI::shared().setWindow(window);
        routes().networkIntroduction = [] { return PlusVirginViewController::create(); };
    }
    void TearDown() override {
        // The machine's own network again.
        DeviceInformationApplicationAddon::sharedDeviceInformation()->setReachability(
            std::make_unique<platform::Reachability>());
        plus::KitUI::resetShared();
        plus::Kit::setShared(nullptr);
        GameScreenTest::TearDown();
    }
    /// Wins the level in play: the strategy answers `first`, whose next is the level `then`.
    std::shared_ptr<ChainScreen> winInto(unsigned then) {
        auto first = chainScreen();
        first->setNext(LevelIndexPath{0, then});
        auto strategy = std::make_unique<ScriptedStrategy>();
        strategy->completed = asTarget(first);
        game = pushGame(2, std::move(strategy));
        pass();
        zd2::g_game.levelRemovedEvent.publish();
        pass();
        return first;
    }

    test::TempDir kitDir;
    std::shared_ptr<plus::LocalKit> kit;
    std::shared_ptr<GameViewController> game;
};

TEST_F(PlusIntroductionChainTest, ComesSecondCountsDownAndLeadsOnOnce) {
    ASSERT_EQ(DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity(), 1);
    zd2::UserData().setPlusExplanationSeen(false);
    auto first = winInto(3);
    ASSERT_EQ(top(), first->controller.get());
    auto introduction = std::dynamic_pointer_cast<PlusVirginViewController>(first->next().screen());
    ASSERT_TRUE(introduction) << "put right after the first screen";
    EXPECT_EQ(introduction->next().level(), (OptionalLevelIndexPath{LevelIndexPath{0, 3}}));

    static_cast<GameTransitionViewControllerDelegate&>(*game).transitionViewControllerFinished(*first, first->next());
    ASSERT_EQ(top(), introduction.get());
    EXPECT_EQ(introduction->backgroundImage(), first->backgroundImage());
    auto noThanks = introduction->noThanksButton();
    const double shown = now();
    while (now() < shown + 3.9) {
        pass();
        EXPECT_FALSE(noThanks->isEnabled()) << now() - shown;
    }
    passUntil([&] { return noThanks->isEnabled(); }, 10);
    EXPECT_NEAR(now() - shown, 4.0, 0.03);

    noThanks->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    noThanks->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(zd2::UserData().plusExplanationSeen());
    ASSERT_TRUE(passUntil([&] { return top() == game.get(); }, 100));
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 3}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Remote Control");

    // Seen: the next chain goes without it.
    navigation->popToViewController(below.get(), false);
    first = winInto(4);
    EXPECT_EQ(first->next().level(), (OptionalLevelIndexPath{LevelIndexPath{0, 4}}));
}

} // namespace
} // namespace game_test
