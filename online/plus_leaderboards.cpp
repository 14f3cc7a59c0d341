/*
 * Defers both operations to the main run loop, so the caller's frame goes on without waiting. The
 * queued lambdas capture values and a weak pointer but never this object, which may therefore be
 * gone when they run.
 */
#include "online/plus_leaderboards.h"

#include "online/kit/kit.h"
#include "platform/ui/run_loop.h"
#include "shell/device_information_application_addon.h"

#include <cstdint>

namespace {

bool canSubmit() {
    return plus::Kit::shared().isLoggedIn() &&
           DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0;
}

} // namespace

void PlusLeaderboards::setScore(unsigned score, unsigned leaderboardIndex) {
    // Callers post from inside a game frame: the kit's work (files, a request) waits for the next pass.
    platform::ui::RunLoop::main().performAfter(0, [score, leaderboardIndex] {
        // Asked when the queued work runs, because the login or connection may have changed since
        // the call.
        if (!canSubmit())
            return;
        plus::Kit& kit = plus::Kit::shared();
        // Dereferencing currentUser() relies on the login test just above.
        kit.submitScore(*kit.currentUser(), leaderboardIndex, std::uint64_t(score));
    });
}

void PlusLeaderboards::retrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) {
    // Copied now, so a later setDelegate does not redirect this answer; a delegate that has gone
    // is skipped.
    std::weak_ptr<PlusLeaderboardsDelegate> delegate = m_delegate;
    platform::ui::RunLoop::main().performAfter(0, [delegate, leaderboardIndex] {
        if (auto listener = delegate.lock())
            listener->plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(leaderboardIndex);
    });
}
