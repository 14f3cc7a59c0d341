#pragma once
// The game's application started headless in the test process, driven pass by pass on a hand-stepped
// clock, with an ordered log of the events and hooks the tests look at.

#include "app/zandoro2_addons.h"
#include "app/zandoro2_application_controller.h"
#include "core/event.h"
#include "gameplay/user_data.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"
#include "support/core/event_log.h"
#include "support/ui_fixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace app_test {

using test::EventLog;

/// An add-on that notes its hooks in the log.
class LoggingAddon : public ApplicationControllerAddon {
public:
    explicit LoggingAddon(EventLog& log) : m_log(log) {}
    void applicationDidFinishLaunching(platform::ui::Application&) override { m_log.note("addon launch"); }
    void heavyInitialization() override { m_log.note("addon heavy"); }
    void applicationWillTerminate(platform::ui::Application&) override { m_log.note("addon terminate"); }

private:
    EventLog& m_log;
};

/// The application on a manual clock. Each test starts its own, as the program does once.
class AppRun : public ui_test::UiFixture {
protected:
    void TearDown() override {
        stop();
        UiFixture::TearDown();
    }

    /// The game's add-on table plus `extra` at its end, the screens `routes` opens (empty: no main menu,
    /// the splash stays), and `prepare` run on the controller before it launches (its store and catalogue).
    void start(ScreenRoutes routes = {}, std::vector<AddonRegistration> extra = {},
               const std::function<void(Zandoro2ApplicationController&)>& prepare = {}) {
        std::vector<AddonRegistration> addons = zandoro2AddonTable();
        for (auto& entry : extra)
            addons.push_back(entry);
        controller = std::make_shared<Zandoro2ApplicationController>(std::move(addons), std::move(routes));
        if (prepare)
            prepare(*controller);
        platform::ui::Application::Options options;
        options.headless = true;
        options.scale = 2;
        application = std::make_unique<platform::ui::Application>(controller, options);
        ASSERT_TRUE(application->start());
    }

    /// Ends the run as closing the window does, then lets everything go, the player's data store too
    /// (the end of the process does that in the program).
    void stop() {
        if (application) {
            application->terminate();
            // The game's "shutdown" asks the running application to quit on the next pass: let that
            // pass happen now, so that the request cannot reach the next application of the test.
            platform::ui::RunLoop::main().runPass();
        }
        controller.reset();
        application.reset();
        zd2::UserData::release();
    }

    /// One pass `dt` later, after letting the start-up workers hand their work to the main thread.
    void pass(double dt = 0.025) {
        settle();
        step(dt);
        settle();
    }
    /// Passes until `seconds` of the manual clock have gone by.
    void runFor(double seconds) {
        const double end = clock.now() + seconds;
        while (clock.now() + 1e-9 < end)
            pass(std::min(0.025, end - clock.now()));
    }
    void settle() {
        if (!controller)
            return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller->operationQueue().isBusy() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            platform::ui::RunLoop::main().runPass();
        }
    }

    std::shared_ptr<Zandoro2ApplicationController> controller;
    std::unique_ptr<platform::ui::Application> application;
};

} // namespace app_test
