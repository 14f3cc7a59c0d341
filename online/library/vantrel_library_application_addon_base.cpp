/*
 * Cleans the library's cache at the heavy initialisation, then may start a catalogue download and
 * compares the number of games before and after it. The count taken in heavyInitialization is the
 * baseline for the completion handler, which publishes only a growth. The download is kept in a
 * member so that a new check or the destructor can cancel it.
 */
#include "online/library/vantrel_library_application_addon_base.h"

#include "online/library/vantrel_library.h"
#include "shell/device_information_application_addon.h"
#include "shell/kit/weak_action.h"

VantrelLibraryApplicationAddonBase::VantrelLibraryApplicationAddonBase(
    VantrelLibrary* library, std::shared_ptr<DeviceInformationApplicationAddon> device)
    : m_library(library ? library : &VantrelLibrary::sharedLibrary()), m_device(std::move(device)) {}

VantrelLibraryApplicationAddonBase::~VantrelLibraryApplicationAddonBase() {
    if (m_download)
        m_download->cancel();
}

evt::Event<int>& VantrelLibraryApplicationAddonBase::onUpdateHasNewContent() {
    static evt::Event<int> event{"onVantrelLibraryHasUpdate", "Fired when the Vantrel Library has new content"};
    return event;
}

// A missing catalogue, no "items" entry and one that is not an array all count as 0.
int VantrelLibraryApplicationAddonBase::getCurrentLibraryCount() const {
    auto catalogue = m_library->getLocalizedLibraryItems();
    if (!catalogue)
        return 0;
    auto items = catalogue->find("items");
    if (items == catalogue->end() || !items->second.arrayValue())
        return 0;
    return static_cast<int>(items->second.arrayValue()->size());
}

void VantrelLibraryApplicationAddonBase::heavyInitialization() {
    m_library->cleanCache();
    const std::string url = updateURL();
    if (url.empty())
        return;
    // Must be read before the download can replace the cached file, or there would be no old
    // number to compare with.
    m_currentLibraryCount = getCurrentLibraryCount();
    auto device = m_device ? m_device : DeviceInformationApplicationAddon::sharedDeviceInformation();
    if (!(device->devicePerformance() >= DeviceInformationApplicationAddon::kDemandingPerformance ||
          device->deviceConnectivity() == 1))
        return;
    if (m_download)
        m_download->cancel();
    // weak_from_this gives an owner only if the add-on is held by a shared_ptr, so it must not be
    // created on the stack or as a plain member.
    m_download = m_library->checkForUpdates(
        url, weakCall(weak_from_this().lock(), [](VantrelLibraryApplicationAddonBase& addon,
                                                  const VantrelLibraryDownloadFileOperation::Report& report) {
            addon.onVantrelLibraryCheckForUpdatesComplete(report);
        }));
}

void VantrelLibraryApplicationAddonBase::applicationWillTerminate(platform::ui::Application&) {
    // This reaches every request of the library, covers included, not just the add-on's own
    // download.
    m_library->cancelAll();
}

void VantrelLibraryApplicationAddonBase::onVantrelLibraryCheckForUpdatesComplete(
    const VantrelLibraryDownloadFileOperation::Report& report) {
    m_download.reset();
    if (!report.success)
        return;
    const int old = m_currentLibraryCount;
    m_currentLibraryCount = getCurrentLibraryCount();
    // Only the number is compared: going from 10 to 13 games announces 3, while 10 to 10 or to 8
    // announces nothing and leaves newContentCount as it was.
    if (m_currentLibraryCount <= old)
        return;
    int added = m_currentLibraryCount - old;
    // Set before publishing, so a listener that asks newContentCount sees the number it was sent.
    m_newContentCount = added;
    onUpdateHasNewContent().publish(added);
}
