/*
 * Supplies the base add-on with this edition's update address and turns the library screen's three
 * events into analytics strings. The subscriptions are members, so the handlers are connected from
 * construction on. Each handler escapes the game's name before it is put behind "GAME=".
 */
#include "online/library/vantrel_library_application_addon.h"

#include "online/library/vantrel_library_events.h"
#include "online/settings/settings.h"
#include "platform/percent_encoding.h"
#include "shell/analytics_event.h"

std::shared_ptr<VantrelLibraryApplicationAddon> VantrelLibraryApplicationAddon::sharedAddon() {
    // The instance is held by a shared_ptr because the base takes a weak reference to itself when
    // it starts the update check. The pointer itself lives on the heap and is never deleted, so no
    // destructor runs at exit.
    static auto* addon = new std::shared_ptr<VantrelLibraryApplicationAddon>(
        std::make_shared<VantrelLibraryApplicationAddon>(online::Settings::shared().value("library", "update_host")));
    return *addon;
}

VantrelLibraryApplicationAddon::VantrelLibraryApplicationAddon(std::string host, VantrelLibrary* library,
                                                               std::shared_ptr<DeviceInformationApplicationAddon> device)
    : VantrelLibraryApplicationAddonBase(library, std::move(device)), m_host(std::move(host)),
      m_gameSelected(g_vantrelLibraryGameSelected.getEvt(),
                     evt::memberCallback(this, &VantrelLibraryApplicationAddon::onGameSelected)),
      m_appStoreClicked(g_vantrelLibraryAppStoreButtonClicked.getEvt(),
                        evt::memberCallback(this, &VantrelLibraryApplicationAddon::onAppStoreClicked)),
      m_videoPreviewClicked(g_vantrelLibraryVideoPreviewClicked.getEvt(),
                            evt::memberCallback(this, &VantrelLibraryApplicationAddon::onVideoPreviewClicked)) {
    // kUpdatePath brings its own leading slash, so "h/" would otherwise give a double one. A host
    // of slashes alone ends up empty and counts as none.
    while (!m_host.empty() && m_host.back() == '/')
        m_host.pop_back();
}

std::string VantrelLibraryApplicationAddon::updateURL() const {
    // An empty answer makes heavyInitialization stop after cleaning the cache.
    return m_host.empty() ? std::string() : m_host + kUpdatePath;
}

// A name from a downloaded catalogue is free text: escaped so that it cannot add parameters.
void VantrelLibraryApplicationAddon::onGameSelected(const char* analyticsName) {
    // A game called "A&B" is sent as "GAME=A%26B", which FlurryAnalytics::parse turns back into
    // the single parameter GAME = "A&B".
    sendAnalyticsEvent("VTLIBRARY_SELECTED?GAME=%s",
                       platform::percentEncode(analyticsName ? analyticsName : "").c_str());
}

void VantrelLibraryApplicationAddon::onAppStoreClicked(const char* analyticsName) {
    sendAnalyticsEvent("VTLIBRARY_APP_STORE_CLICKED?GAME=%s",
                       platform::percentEncode(analyticsName ? analyticsName : "").c_str());
}

void VantrelLibraryApplicationAddon::onVideoPreviewClicked(const char* analyticsName) {
    // A null name is sent as "GAME=", which is parsed as the key GAME with an empty value.
    sendAnalyticsEvent("VTLIBRARY_VIDEO_PREV?GAME=%s",
                       platform::percentEncode(analyticsName ? analyticsName : "").c_str());
}
