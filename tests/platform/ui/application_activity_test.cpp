/*
 * Pushes SDL window events at a started application and checks that losing focus or being
 * minimised makes it inactive, and that being restored or regaining focus makes it active. The
 * delegate's log shows the calls each event caused, and isActive() the state it left.
 */
#include "platform/ui/application.h"
#include "support/ui_fixture.h"

#include <SDL.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct ActivityLog : ApplicationDelegate {
    std::vector<std::string> log;
    void applicationWillResignActive(Application&) override { log.push_back("resign"); }
    void applicationDidBecomeActive(Application&) override { log.push_back("active"); }
};

class ApplicationActivityTest : public ui_test::UiFixture {
protected:
    static void pushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
};

TEST_F(ApplicationActivityTest, FocusAndMinimisingSendTheApplicationIntoStandbyOnceAndBack) {
    auto delegate = std::make_shared<ActivityLog>();
    Application app(delegate, {1, true, "activity test"});
    ASSERT_TRUE(app.start());
    struct Case {
        Uint8 event;
        const char* expected; ///< "" when nothing should be heard
        bool active;
    };
    // The rows run in order on one application, each from the state the last one left. MINIMIZED
    // is silent after FOCUS_LOST because the application is already inactive, but sends "resign"
    // when it comes while active.
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, "resign", false},  {SDL_WINDOWEVENT_MINIMIZED, "", false},
        {SDL_WINDOWEVENT_RESTORED, "active", true},     {SDL_WINDOWEVENT_FOCUS_GAINED, "", true},
        {SDL_WINDOWEVENT_MINIMIZED, "resign", false},   {SDL_WINDOWEVENT_FOCUS_LOST, "", false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, "active", true},
    };
    for (const Case& c : cases) {
        // Also drops anything logged during start().
        delegate->log.clear();
        pushWindowEvent(c.event);
        app.processEvents();
        EXPECT_EQ(delegate->log,
                  c.expected[0] ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
            << int(c.event);
        EXPECT_EQ(app.isActive(), c.active) << int(c.event);
    }
    app.terminate();
}

} // namespace
