// Which kit this run uses: the network's (`HttpKit`) when "[plus] base_url" is set and allowed, else
// the players on this computer (`LocalKit`). Kept apart from kit.cpp so that the kit's interface knows
// none of its back-ends: they stand on it, and only this choice stands on them.

#include "online/net/http.h"
#include "online/plus/http_kit.h"
#include "online/plus/kit.h"
#include "online/plus/local_kit.h"
#include "online/settings/settings.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace plus {

namespace {

std::shared_ptr<Kit>& sharedSlot() {
    static std::shared_ptr<Kit> slot;
    return slot;
}

} // namespace

Kit& Kit::shared() {
    return *sharedPtr();
}

std::shared_ptr<Kit> Kit::sharedPtr() {
    auto& slot = sharedSlot();
    if (!slot)
        slot = make(online::Settings::shared());
    return slot;
}

void Kit::setShared(std::shared_ptr<Kit> kit) {
    sharedSlot() = std::move(kit);
}

std::shared_ptr<Kit> Kit::make(const online::Settings& settings) {
    const std::string base = settings.value("plus", "base_url");
    if (!base.empty()) {
        std::string why;
        if (net::isAllowedAddress(base, nullptr, &why))
            return std::make_shared<HttpKit>(base, online::TokenStore(), net::HttpClient::shared("plus"),
                                             platform::writableDir() + "/plus");
        platform::log(platform::LogLevel::Warning,
                      "online: [plus] base_url in %s cannot be used (%s); players stay on this computer",
                      settings.path().c_str(), why.c_str());
    }
    return std::make_shared<LocalKit>(platform::writableDir() + "/plus");
}

} // namespace plus
