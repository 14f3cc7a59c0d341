// A save that cannot be written is told to the player once per run in plain words; the progress stays
// pending and is written by the first save that can.

#include "core/storage/file_backend.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "shell/save_failure_notice.h"
#include "support/temp_dir.h"
#include "support/ui_fixture.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace ui = platform::ui;

/// A way for the disk to refuse a save, undone by its destructor.
struct DiskFault {
    const char* name;
    /// Whether this process can feel the fault (root writes into read-only folders).
    std::function<bool()> possible;
    /// Puts the fault on the folder; returns how to take it away.
    std::function<std::function<void()>(const std::string& folder)> apply;
};

const DiskFault kFaults[] = {
    {"read-only save folder", [] { return geteuid() != 0; },
     [](const std::string& folder) -> std::function<void()> {
         chmod(folder.c_str(), 0555);
         return [folder] { chmod(folder.c_str(), 0755); };
     }},
    // Files may not grow: every write fails as on a full disk (the signal is ignored, so the write
    // returns an error instead of ending the process).
    {"full disk", [] { return true; },
     [](const std::string&) -> std::function<void()> {
         rlimit before{};
         getrlimit(RLIMIT_FSIZE, &before);
         auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
         rlimit tiny = before;
         tiny.rlim_cur = 8;
         setrlimit(RLIMIT_FSIZE, &tiny);
         return [before, oldHandler] {
             setrlimit(RLIMIT_FSIZE, &before);
             signal(SIGXFSZ, oldHandler);
         };
     }},
};

/// The alerts shown in the window.
int alertsIn(const ui::Window& window) {
    int count = 0;
    for (const auto& view : window.subviews())
        count += dynamic_cast<const ui::AlertView*>(view.get()) ? 1 : 0;
    return count;
}

class SaveFailureNoticeTest : public ui_test::UiFixture {};

TEST_F(SaveFailureNoticeTest, APlayerIsToldOncePerRunAndTheProgressIsSavedWhenTheDiskAllows) {
    for (const DiskFault& fault : kFaults) {
        SCOPED_TRACE(fault.name);
        if (!fault.possible()) {
            std::printf("skipped \"%s\": this user ignores the fault\n", fault.name);
            continue;
        }
        test::TempDir dir;
        const std::string folder = dir.mkdir("saves");
        auto window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        SaveFailureNotice notice;
        storage::FileBackend store(folder + "/progress.plist", true);

        std::function<void()> undo = fault.apply(folder);
        store.write(3, "beaten", "Tutorial");
        store.flush();
        store.write(4, "beaten", "Tutorial");
        store.flush();
        undo();

        ASSERT_TRUE(notice.told());
        const auto& alert = notice.alert();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->title(), "Progress Not Saved");
        EXPECT_EQ(alert->message().rfind("Your progress could not be saved. The disk may be full", 0), 0u)
            << alert->message();
        EXPECT_EQ(alertsIn(*window), 1) << "two failed saves, one message";
        EXPECT_TRUE(store.m_dirty) << "the changes wait for the next save";
        EXPECT_EQ(store.read(0, "beaten", "Tutorial"), 4) << "the game goes on with its progress";

        // Closed once, the message does not come back in this run.
        alert->dismissWithClickedButtonIndex(0, false);
        step(1);
        undo = fault.apply(folder);
        store.flush();
        undo();
        EXPECT_EQ(alertsIn(*window), 0);

        // The disk allows again: the next save writes everything kept.
        store.flush();
        EXPECT_FALSE(store.m_dirty);
        storage::FileBackend reread(folder + "/progress.plist", true);
        EXPECT_EQ(reread.read(0, "beaten", "Tutorial"), 4);
    }
}

TEST_F(SaveFailureNoticeTest, AFailureBeforeTheWindowIsUpIsToldAtTheNextOne) {
    test::TempDir dir;
    const std::string folder = dir.mkdir("saves");
    SaveFailureNotice notice;
    storage::StorageBackend::onSaveFailed.publish(
        storage::SaveFailure{folder + "/progress.plist", "no room"});
    EXPECT_FALSE(notice.told()) << "no window to tell it in";

    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    storage::StorageBackend::onSaveFailed.publish(
        storage::SaveFailure{folder + "/progress.plist", "no room"});
    EXPECT_TRUE(notice.told());
    EXPECT_EQ(alertsIn(*window), 1);
}

} // namespace
