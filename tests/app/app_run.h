#pragma once
// The game's application started headless in the test process, driven pass by pass on a hand-stepped
// clock, with an ordered log of the events and hooks the tests look at.

#include "app/zandoro2_addons.h"
#include "app/zandoro2_application_controller.h"
#include "core/event.h"
#include "gameplay/user_data.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"
#include "support/ui_fixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace app_test {

/// Records publications of several events in one ordered list: "name" or "name: text".
class EventLog {
public:
    EventLog(std::vector<std::string> names, std::vector<std::string> textEvents = {}) {
        for (const std::string& name : names)
            add(name, false);
        for (const std::string& name : textEvents)
            add(name, true);
    }
    void note(std::string entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<std::string>& entries() const { return m_entries; }
    /// The entries beginning with `prefix`, in order.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : m_entries)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    /// Position of the first entry beginning with `prefix`; -1 when none.
    int find(const std::string& prefix) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    }

private:
    struct Source {
        EventLog* log;
        std::string name;
        bool text;
    };
    static void record(void* user, void* payload) {
        auto* s = static_cast<Source*>(user);
        if (s->text)
            s->log->m_entries.push_back(s->name + ": " + (payload ? static_cast<const char*>(payload) : ""));
        else
            s->log->m_entries.push_back(s->name);
    }
    void add(const std::string& name, bool text) {
        m_sources.push_back(std::make_unique<Source>(Source{this, name, text}));
        m_subscriptions.emplace_back(name,
                                     evt::Callback::fromFunction(&EventLog::record, m_sources.back().get()));
    }
    std::vector<std::string> m_entries;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::vector<evt::Subscription> m_subscriptions;
};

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

    /// The game's add-on table plus `extra` at its end, the rest as `parts` says.
    void start(Zandoro2ApplicationController::Parts parts = {}, std::vector<AddonRegistration> extra = {}) {
        parts.addons = zandoro2AddonTable();
        for (auto& entry : extra)
            parts.addons.push_back(entry);
        controller = std::make_shared<Zandoro2ApplicationController>(std::move(parts));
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
