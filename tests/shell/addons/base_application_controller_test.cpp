/*
 * Checks how the application controller passes life-cycle and navigation events on to its add-ons:
 * in which order, to which of them, and what happens when add-ons are repeated or added midway.
 * Recording add-ons append a line to one shared log for each hook they answer, and the tests
 * compare that log with the expected sequence after each event. The add-ons come either from a
 * registry table, which is read at launch, or from registerAddon in tests that never launch. The
 * last test leaves the add-ons aside and listens to the published activity events.
 */
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/operation_queue.h"
#include "platform/ui/run_loop.h"
#include "shell/addon_registry.h"
#include "shell/base_application_controller.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::Application;
using platform::ui::NavigationController;
using platform::ui::ViewController;

using Calls = std::vector<std::string>;

/// Which hooks a recording add-on answers.
enum Hook : unsigned { kLaunch = 1, kHeavy = 2, kTerminate = 4, kWillShow = 8, kDidShow = 16 };

/// Records "<hook> <number>" for the hooks it implements, like an add-on that overrides only those.
class RecordingAddon : public ApplicationControllerAddon {
public:
    RecordingAddon(int number, unsigned hooks, Calls& calls)
        : m_number(number), m_hooks(hooks), m_calls(calls) {}
    void applicationDidFinishLaunching(Application&) override { record(kLaunch, "launch"); }
    void heavyInitialization() override { record(kHeavy, "heavy"); }
    void applicationWillTerminate(Application&) override {
        record(kTerminate, "terminate");
        // The call is already in the log when the callback runs, and without the kTerminate bit
        // the callback is skipped as well.
        if ((m_hooks & kTerminate) && onTerminate)
            onTerminate();
    }
    void willShowViewController(NavigationController&, ViewController&, bool) override {
        record(kWillShow, "will-show");
    }
    void didShowViewController(NavigationController&, ViewController&, bool) override {
        record(kDidShow, "did-show");
    }

    std::function<void()> onTerminate;

private:
    void record(Hook hook, const char* name) {
        if (m_hooks & hook)
            m_calls.push_back(std::string(name) + " " + std::to_string(m_number));
    }
    int m_number;
    unsigned m_hooks;
    // Refers to the fixture's log, which therefore has to outlive the add-on.
    Calls& m_calls;
};

// Adds no behaviour; it and its subclass exist so that a lookup by class has a base and a derived
// type to tell apart.
class SocialAddon : public RecordingAddon {
    using RecordingAddon::RecordingAddon;
};
class EditionSocialAddon : public SocialAddon {
    using SocialAddon::SocialAddon;
};

/// The seven add-ons of the program in their order, each with the hooks it implements.
class AddonOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main run loop is shared by the whole process, so work left by another test is
        // dropped before and after each one.
        platform::ui::RunLoop::main().reset();
        // One mask for each add-on, with index 0 being add-on 1. Add-on 5, for example, has kHeavy
        // | kTerminate = 2 + 4 = 6 and is the only one that records termination.
        const unsigned hooks[7] = {
            kLaunch | kWillShow | kDidShow, kHeavy, kHeavy, kWillShow, kHeavy | kTerminate, kHeavy, kHeavy};
        std::vector<AddonRegistration> table;
        for (int i = 0; i < 7; ++i) {
            // The mask is copied into the factory because the array is local to SetUp, while the
            // factories run later, when the controller launches.
            auto make = [this, i, hooks = hooks[i]]() -> std::shared_ptr<ApplicationControllerAddon> {
                if (i == 0)
                    return std::make_shared<EditionSocialAddon>(i + 1, hooks, calls);
                return std::make_shared<RecordingAddon>(i + 1, hooks, calls);
            };
            table.push_back({"addon " + std::to_string(i + 1), make});
        }
        // The controller is never handed this registry, yet it takes its add-ons from it at
        // launch, so the registry is made first and released last.
        registry = std::make_unique<AddonRegistry>(std::move(table));
        controller = std::make_shared<BaseApplicationController>();
        application = std::make_unique<Application>(controller, Application::Options{});
    }
    void TearDown() override {
        application.reset();
        controller.reset();
        registry.reset();
        platform::ui::RunLoop::main().reset();
    }
    // Empties the log as it returns it, so each comparison sees only the calls made since the
    // previous one.
    Calls take() {
        Calls out;
        out.swap(calls);
        return out;
    }

    Calls calls;
    std::unique_ptr<AddonRegistry> registry;
    std::shared_ptr<BaseApplicationController> controller;
    std::unique_ptr<Application> application;
};

TEST_F(AddonOrderTest, EveryFanOutFollowsTheTableAndReachesOnlyTheAddonsWithTheHook) {
    controller->applicationDidFinishLaunching(*application);
    ASSERT_EQ(controller->addons().size(), 7u) << "registered once, from the table";
    EXPECT_NE(controller->window(), nullptr);
    EXPECT_EQ(take(), (Calls{"launch 1"}));

    controller->doHeavyInitialization();
    EXPECT_EQ(take(), (Calls{"heavy 2", "heavy 3", "heavy 5", "heavy 6", "heavy 7"}));

    // The delegate is set after the root controller is in place, so the push below is the only
    // change it is asked about.
    auto navigation = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    navigation->setDelegate(controller);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    // An unanimated push finishes at once, so both phases are logged here. The whole will-show
    // round comes before the did-show round, and add-on 4 lacks kDidShow.
    EXPECT_EQ(take(), (Calls{"will-show 1", "will-show 4", "did-show 1"}));

    controller->applicationWillTerminate(*application);
    EXPECT_EQ(take(), (Calls{"terminate 5"}));
}

TEST_F(AddonOrderTest, AddonByClassFindsTheFirstInstanceOfTheClassOrASubclass) {
    controller->applicationDidFinishLaunching(*application);
    auto social = controller->addonByClass<SocialAddon>();
    ASSERT_NE(social, nullptr);
    // Add-on 1 was made as the subclass, so asking for the base class has to find it by dynamic
    // type.
    EXPECT_NE(std::dynamic_pointer_cast<EditionSocialAddon>(social), nullptr);
    // All seven add-ons match this class, so the result shows that the first in table order wins.
    EXPECT_EQ(controller->addonByClass<RecordingAddon>(), controller->addons()[0]);
    struct Unregistered : ApplicationControllerAddon {};
    EXPECT_EQ(controller->addonByClass<Unregistered>(), nullptr);
}

TEST_F(AddonOrderTest, AnAddonRegisteredTwiceIsCalledTwiceAndNoneMayJoinDuringAFanOut) {
    // Nothing is launched here, so the table's add-ons are absent and the two registrations below
    // are the whole list.
    auto extra = std::make_shared<RecordingAddon>(8, kHeavy | kTerminate, calls);
    controller->registerAddon(extra);
    controller->registerAddon(extra);
    // Runs once for each registration of the add-on, so joining is tried twice during the same
    // fan-out. Neither a "terminate 9" entry nor a longer list may result.
    extra->onTerminate = [&] {
        controller->registerAddon(std::make_shared<RecordingAddon>(9, kTerminate, calls));
    };
    controller->doHeavyInitialization();
    EXPECT_EQ(take(), (Calls{"heavy 8", "heavy 8"}));
    controller->applicationWillTerminate(*application);
    EXPECT_EQ(take(), (Calls{"terminate 8", "terminate 8"}));
    EXPECT_EQ(controller->addons().size(), 2u) << "registration during a fan-out is refused";
}

/// An operation that never becomes ready by itself, like the splash's.
class NeverReady : public platform::ui::Operation {
public:
    bool isReady() const override { return false; }
};

TEST_F(AddonOrderTest, TerminationCancelsPendingOperationsBeforeAnyTerminateHook) {
    // It never becomes ready, so it cannot start and is still waiting in the queue when
    // termination begins.
    auto pending = std::make_shared<NeverReady>();
    controller->operationQueue().addOperation(pending);
    auto addon = std::make_shared<RecordingAddon>(1, kTerminate, calls);
    bool cancelledFirst = false;
    // The state is sampled inside the hook; looking only after termination would also pass if the
    // cancelling came too late.
    addon->onTerminate = [&] { cancelledFirst = pending->isCancelled(); };
    controller->registerAddon(addon);
    controller->applicationWillTerminate(*application);
    EXPECT_TRUE(cancelledFirst);
}

TEST_F(AddonOrderTest, ActivityChangesArePublishedWithTheApplicationEvenWithoutSubscribers) {
    EXPECT_EQ(g_onApplicationDidBecomeActive.getName(), "onApplicationDidBecomeActive");
    EXPECT_EQ(g_onApplicationWillResignActive.getName(), "onApplicationWillResignActive");
    Application* seen = nullptr;
    Calls order;
    // Captures nothing, so it can serve as a plain function; its two targets arrive through the
    // user pointer.
    auto record = [](void* user, void* payload) {
        auto* self = static_cast<std::pair<Application**, Calls*>*>(user);
        *self->first = static_cast<Application*>(payload);
        self->second->push_back("event");
    };
    // Declared before the subscriptions that point to it, so it is destroyed after them.
    std::pair<Application**, Calls*> user{&seen, &order};
    evt::Subscription active("onApplicationDidBecomeActive", evt::Callback::fromFunction(record, &user));
    controller->applicationDidBecomeActive(*application);
    EXPECT_EQ(seen, application.get());
    active.reset();
    controller->applicationDidBecomeActive(*application); // no subscriber: nothing to go wrong
    evt::Subscription resign("onApplicationWillResignActive", evt::Callback::fromFunction(record, &user));
    // Cleared so that the pointer left by the first event cannot satisfy the next check.
    seen = nullptr;
    controller->applicationWillResignActive(*application);
    EXPECT_EQ(seen, application.get());
    // One activation and one resignation; the activation published after the reset was not
    // recorded.
    EXPECT_EQ(order.size(), 2u);
}

} // namespace
