#pragma once
// The game library's add-on: at the heavy initialisation it cleans the library's cache and, when the
// edition names an update address, downloads a newer catalogue (on the fastest machines on any
// connection, on others only without the cellular radio). When the new catalogue has more games than
// the old one it says how many came ("onVantrelLibraryHasUpdate", `newContentCount`).

#include "core/event.h"
#include "online/library/vantrel_library_operations.h"
#include "shell/application_controller_addon.h"

#include <memory>
#include <optional>
#include <string>

class DeviceInformationApplicationAddon;
class VantrelLibrary;

class VantrelLibraryApplicationAddonBase : public ApplicationControllerAddon,
                                           public std::enable_shared_from_this<VantrelLibraryApplicationAddonBase> {
public:
    /// Over `library` (the shared one when null) and `device` (the shared one when null).
    explicit VantrelLibraryApplicationAddonBase(VantrelLibrary* library = nullptr,
                                                std::shared_ptr<DeviceInformationApplicationAddon> device = nullptr);
    ~VantrelLibraryApplicationAddonBase() override;

    /// The address of the downloadable catalogue; none here, so the base checks for nothing.
    virtual std::string updateURL() const { return {}; }
    /// The number of games of the current catalogue; 0 when there is none.
    int getCurrentLibraryCount() const;
    /// Cleans the cache, then starts the update check (see above).
    void heavyInitialization() override;
    /// Stops the downloads under way.
    void applicationWillTerminate(platform::ui::Application& application) override;
    /// The download's report: counts the games again and announces the new ones.
    void onVantrelLibraryCheckForUpdatesComplete(const VantrelLibraryDownloadFileOperation::Report& report);
    /// Games the last growing update added; none until one did.
    std::optional<int> newContentCount() const { return m_newContentCount; }
    /// "onVantrelLibraryHasUpdate" (payload: the number of games added), declared on first use.
    static evt::Event<int>& onUpdateHasNewContent();

    VantrelLibrary& library() const { return *m_library; }

private:
    VantrelLibrary* m_library;
    std::shared_ptr<DeviceInformationApplicationAddon> m_device;
    int m_currentLibraryCount = 0;
    std::optional<int> m_newContentCount;
    std::shared_ptr<VantrelLibraryDownloadFileOperation> m_download;
};
