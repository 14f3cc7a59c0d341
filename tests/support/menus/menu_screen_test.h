#pragma once
// A stand for the menu screens' tests: the run loop on a manual clock, a window holding a navigation
// stack whose root stands in for the splash, the player's data and options in a temporary folder, an
// empty route table for the test to fill, taps and drags by window points, and recorders of what the
// screens publish.

#include "core/event.h"
#include "core/storage/file_backend.h"
#include "gameplay/game_options.h"
#include "gameplay/user_data.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "menus/screen_routes.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace menus_test {

/// Records the texts published on one event while it lives ("playSound", "sendAnalyticsEvent").
class TextRecorder {
public:
    explicit TextRecorder(const std::string& event)
        : m_subscription(event, evt::Callback::fromFunction(&record, this)) {}
    const std::vector<std::string>& texts() const { return m_texts; }
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& t : m_texts)
            n += t == text;
        return n;
    }
    void clear() { m_texts.clear(); }

private:
    static void record(void* self, void* payload) {
        static_cast<TextRecorder*>(self)->m_texts.push_back(payload ? static_cast<const char*>(payload) : "");
    }
    std::vector<std::string> m_texts;
    evt::Subscription m_subscription;
};

/// Counts the menu click sounds started while it lives (they go to the sound manager directly).
class ClickCounter {
public:
    ClickCounter() : m_before(total()) {}
    int clicks() const { return total() - m_before; }

private:
    static int total() {
        int n = 0;
        for (sound::SoundSource* source : sound::g_temporary_sound_sources)
            if (source && source->getBuffer() && source->getBuffer()->getPath().find("click_button") != std::string::npos)
                ++n;
        return n;
    }
    int m_before;
};

/// A screen that only says what it is.
class NamedScreen : public platform::ui::ViewController {
public:
    explicit NamedScreen(std::string name) : name(std::move(name)) {}
    std::string name;
};

class MenuScreenTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        zd2::UserData::init(new storage::FileBackend(m_dir.file("userdata.plist"), true));
        zd2::GameOptions::init(new storage::FileBackend(optionsPath(), true));
        window->setRootViewController(navigation);
        m_routes = std::make_unique<ScreenRoutes::Installed>(ScreenRoutes{});
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        m_routes.reset();
        zd2::UserData::release();
        UiFixture::TearDown();
    }

    /// The routes the screens open others through; empty until the test fills them.
    ScreenRoutes& routes() { return m_routes->routes(); }

    std::string optionsPath() const { return m_dir.file("options.plist"); }

    /// A tap: finger down, 50 ms, finger up, at a window point.
    void tap(platform::ui::Point p) {
        window->touchDown(p);
        step(0.05);
        window->touchUp(p);
    }
    /// A finger moved from `from` to `to` in steps of 5 points every 20 ms, held still for `hold`
    /// seconds and lifted there.
    void drag(platform::ui::Point from, platform::ui::Point to, double hold = 0.2) {
        window->touchDown(from);
        step(0.02);
        const float dx = to.x - from.x, dy = to.y - from.y;
        const int steps = std::max(1, int(std::max(std::abs(dx), std::abs(dy)) / 5));
        for (int i = 1; i <= steps; ++i) {
            window->touchMove({from.x + dx * float(i) / float(steps), from.y + dy * float(i) / float(steps)});
            step(0.02);
        }
        if (hold > 0) {
            step(hold);
            window->touchMove(to);
        }
        window->touchUp(to);
    }
    /// What a screen of the stack is called in `stack()`; tests name their own kinds.
    virtual std::string nameOf(const platform::ui::ViewController&) const { return "screen"; }
    /// Names of the screens on the stack, bottom first ("splash" for the root).
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (const auto& c : navigation->viewControllers()) {
            if (auto named = std::dynamic_pointer_cast<NamedScreen>(c))
                names.push_back(named->name);
            else
                names.push_back(nameOf(*c));
        }
        return names;
    }

    test::TempDir m_dir;
    std::unique_ptr<ScreenRoutes::Installed> m_routes;
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<NamedScreen> splash = std::make_shared<NamedScreen>("splash");
    std::shared_ptr<platform::ui::NavigationController> navigation =
        std::make_shared<platform::ui::NavigationController>(splash);
};

} // namespace menus_test
