#pragma once
// What the posting tests share: the fake posting server on a loopback port, a window for the dialogs,
// the events and alerts recorded, a connectivity the test sets, and pumping the main run loop in real
// time until the network has answered.

#include "core/event.h"
#include "online/posting/posting_support.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animator.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"
#include "support/pump.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace posting_test {

/// Records the named events (no payload) in the order they are published.
class EventRecorder {
public:
    explicit EventRecorder(std::vector<std::string> names) {
        for (const auto& name : names) {
            m_entries.push_back(new Entry{this, name});
            m_subscriptions.emplace_back(
                name, evt::Callback::fromFunction(&EventRecorder::record, m_entries.back()));
        }
    }
    ~EventRecorder() {
        m_subscriptions.clear();
        for (auto* e : m_entries)
            delete e;
    }
    std::vector<std::string> events;

private:
    struct Entry {
        EventRecorder* recorder;
        std::string name;
    };
    static void record(void* user, void*) {
        auto* e = static_cast<Entry*>(user);
        e->recorder->events.push_back(e->name);
    }
    std::vector<evt::Subscription> m_subscriptions;
    std::vector<Entry*> m_entries;
};

class PostingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::RunLoop::main().reset();
        platform::ui::Animator::shared().reset();
        posting::setConnectivitySource([this] { return connectivity; });
        posting::setDesktopBrowserOpener([this](const std::string& url) {
            browserOpened.push_back(url);
            return true;
        });
        platform::ui::WebView::setLoader({});
        posting::installWebPageLoader();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        for (auto& v : std::vector<std::shared_ptr<platform::ui::View>>(window->subviews()))
            v->removeFromSuperview();
        posting::setConnectivitySource({});
        posting::setDesktopBrowserOpener({});
        platform::ui::Animator::shared().reset();
        platform::ui::RunLoop::main().reset();
    }

    /// Main run-loop passes until `done` or `seconds` of real time.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        return test::pumpUntil(done, seconds);
    }
    /// Real-time passes for `seconds` (for what must not happen).
    static void pumpFor(double seconds) {
        pumpUntil([] { return false; }, seconds);
    }

    /// The alerts showing in the window, by title.
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(v);
                alert && alert->isVisible())
                titles.push_back(alert->title());
        return titles;
    }
    std::shared_ptr<platform::ui::AlertView> lastAlert() const {
        std::shared_ptr<platform::ui::AlertView> last;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(v);
                alert && alert->isVisible())
                last = alert;
        return last;
    }
    template <class T> std::shared_ptr<T> find() const {
        for (const auto& v : window->subviews())
            if (auto found = std::dynamic_pointer_cast<T>(v))
                return found;
        return nullptr;
    }

    /// Answers of the fake server's matching requests replaced by a rule ("status", "delay"...).
    static void setRule(const test::FakeServer& server, const std::string& ruleJson) {
        std::ofstream(server.dir().file("control")) << "{\"rules\": [" << ruleJson << "]}";
    }
    static std::vector<std::string> serverArgs(const std::string& service) {
        return {"--service",      service, "--client-key", "ck-test",   "--client-secret",
                "cs-test-secret", "--log", "{dir}/log",    "--control", "{dir}/control"};
    }
    /// The server's logged requests whose line contains `text`.
    static int countLogged(const test::FakeServer& server, const std::string& text) {
        int n = 0;
        for (const auto& line : server.lines("log"))
            if (line.find(text) != std::string::npos)
                ++n;
        return n;
    }

    int connectivity = 1;
    std::vector<std::string> browserOpened;
    test::TempDir dir;
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
};

} // namespace posting_test
