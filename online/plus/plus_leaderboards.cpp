#include "online/plus/plus_leaderboards.h"

#include "online/plus/kit.h"
#include "online/plus/kit_ui.h"
#include "online/plus/plus_application_addon.h"
#include "platform/ui/run_loop.h"
#include "shell/device_information_application_addon.h"
#include "shell/kit/weak_action.h"

#include <cstdint>

namespace {

std::function<bool()>& connectivityOverride() {
    static std::function<bool()> connected;
    return connected;
}

bool hasConnection() {
    if (const auto& connected = connectivityOverride())
        return connected();
    return DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0;
}

} // namespace

void PlusLeaderboards::setConnectivityForTesting(std::function<bool()> connected) {
    connectivityOverride() = std::move(connected);
}

void PlusLeaderboards::setScore(unsigned score, unsigned leaderboardIndex) {
    std::shared_ptr<plus::Kit> kit = plus::Kit::sharedPtr();
    if (!kit->isLoggedIn() || !hasConnection())
        return;
    // Callers post from inside a game frame: the kit's work (files, a request) waits for the next pass.
    // The score is the player's of this moment: the kit sends nothing when another has logged in since.
    const plus::User player = *kit->currentUser();
    platform::ui::RunLoop::main().performAfter(
        0, weakCall(kit, [player, score, leaderboardIndex](plus::Kit& current) {
            current.submitScore(player, leaderboardIndex, std::uint64_t(score));
        }));
}

void PlusLeaderboards::retrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) {
    // The request holds a copy (the delegate's weak reference and the flag): callers often make a
    // leaderboards object for one job and let it go before the answer comes.
    auto target = std::make_shared<PlusLeaderboards>(*this);
    auto request = PlusRequestContext::create(target, [target](const plus::ScoresAnswer& answer,
                                                               PlusRequestContext& context) {
        target->getTopScoresComplete(answer, context);
    });
    request->setLeaderboardIndex(leaderboardIndex);
    plus::Kit::shared().fetchTopScores(leaderboardIndex, 1, 0, [request](const plus::ScoresAnswer& answer) {
        request->requestComplete(answer);
    });
}

void PlusLeaderboards::getTopScoresComplete(const plus::ScoresAnswer& answer, PlusRequestContext& request) {
    auto listener = m_delegate.lock();
    if (!listener)
        return;
    const unsigned index = request.leaderboardIndex();
    // A total with no item (the page asked for lies past the end, or the answer is short) is no score:
    // the first item is read only when there is one.
    if (answer.result.ok() && answer.total != 0 && !answer.items.empty()) {
        const std::uint64_t points = answer.items.front().points;
        listener->plusLeaderboardRetrievedTopScore(points > UINT32_MAX ? UINT32_MAX : unsigned(points), index);
    } else {
        listener->plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(index);
    }
}

void PlusLeaderboards::showChromeForLeaderboardWithIndex(unsigned leaderboardIndex) {
    showChromeWithLogin(plus::leaderboardPath(leaderboardIndex));
}

void PlusLeaderboards::showChromeForLeaderboards() {
    showChromeWithLogin(plus::leaderboardsPath());
}

void PlusLeaderboards::showChromeWithLogin(const std::string& path) {
    if (!PlusApplicationAddon::loggedIn() && m_login_required) {
        PlusApplicationAddon::loginWithSuccessTarget(nullptr, [path](const std::any&) { showChromeWithPath(path); });
        return;
    }
    showChromeWithPath(path);
}

void PlusLeaderboards::showChromeWithPath(const std::string& path) {
    plus::KitUI::shared().openOverlay(path);
}

std::shared_ptr<PlusRequestContext> PlusRequestContext::create(std::shared_ptr<void> target, Action action) {
    return std::make_shared<PlusRequestContext>(std::move(target), std::move(action));
}

PlusRequestContext::PlusRequestContext(std::shared_ptr<void> target, Action action)
    : m_target(std::move(target)), m_action(std::move(action)) {}

void PlusRequestContext::requestComplete(const plus::ScoresAnswer& answer) {
    if (!m_action)
        return;
    auto self = shared_from_this();
    Action action = std::move(m_action);
    m_action = nullptr;
    plus::callSafely("a leaderboard answer", [&] { action(answer, *this); });
    // Let go at the end of this pass, not inside the action that may still be using it.
    platform::ui::RunLoop::main().performAfter(0, [self, target = std::move(m_target)]() mutable {
        target.reset();
        self.reset();
    });
}
