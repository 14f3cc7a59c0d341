#pragma once
// This edition's game library add-on: the update address on the configured content host
// ("[library] update_host" of the online settings + "/vantrellibrary/zandoro2/Info.plist") and the
// analytics strings of the library screen's three events.

#include "online/library/vantrel_library_application_addon_base.h"

#include <memory>

class VantrelLibraryApplicationAddon : public VantrelLibraryApplicationAddonBase {
public:
    static constexpr const char* kUpdatePath = "/vantrellibrary/zandoro2/Info.plist";

    /// The one instance, made on first use (over the shared library and device information).
    static std::shared_ptr<VantrelLibraryApplicationAddon> sharedAddon();

    /// Subscribes to the three screen events; `host` is the content host ("https://...", none: no
    /// updates).
    explicit VantrelLibraryApplicationAddon(std::string host, VantrelLibrary* library = nullptr,
                                            std::shared_ptr<DeviceInformationApplicationAddon> device = nullptr);

    std::string updateURL() const override;
    /// "VTLIBRARY_SELECTED?GAME=%s", "VTLIBRARY_APP_STORE_CLICKED?GAME=%s" and
    /// "VTLIBRARY_VIDEO_PREV?GAME=%s", the name escaped.
    void onGameSelected(const char* analyticsName);
    void onAppStoreClicked(const char* analyticsName);
    void onVideoPreviewClicked(const char* analyticsName);

private:
    std::string m_host;
    evt::Subscription m_gameSelected;
    evt::Subscription m_appStoreClicked;
    evt::Subscription m_videoPreviewClicked;
};
