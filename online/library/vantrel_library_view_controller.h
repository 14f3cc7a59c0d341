#pragma once
// The game library screen: our other games as a row of covers on white, the selected game's name under
// it, the library's logo and a close button. A tap on the selected cover opens its details: the cover
// shrinks into the corner, the game's texts scroll on the right, and three buttons appear (store,
// video preview, back). The store button opens the game's https address in the desktop's browser; the
// preview plays a video shipped in the library's bundle. Covers load on the library's queue; every
// request still on its way is cancelled when the screen goes, and nothing reaches a screen that has
// gone. An empty catalogue shows a short note instead of the row. Main thread only.

#include "online/library/vantrel_library_operations.h"
#include "online/library/vantrel_library_view.h"
#include "platform/plist/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Label;
class MoviePlayer;
struct Notification;
}
class DeviceInformationApplicationAddon;
class VantrelLibrary;

class VantrelLibraryViewController : public platform::ui::ViewController {
public:
    using Ptr = std::shared_ptr<VantrelLibraryViewController>;

    enum Tag {
        kLogoTag = 1,
        kNameTag = 2,
        kCoverRowTag = 3,
        kCloseTag = 5,
        kDetailTag = 6,
        kAppStoreTag = 7,
        kVideoTag = 8,
        kBackTag = 9,
        kCornerTag = 10,
        kVideoOverlayTag = 20,
        kEmptyTag = 21,
    };
    static constexpr double kFadeButtonsDuration = 1.0; ///< seconds, "fadeButtons"
    static constexpr double kFadeTitlesDuration = 0.6;  ///< seconds, name and logo
    /// The largest preview file played, and the longest preview time.
    static constexpr long long kMaxVideoBytes = 32ll * 1024 * 1024;
    static constexpr double kMaxVideoSeconds = 180;

    /// Over `library` (the shared one when null) and the device information for the connectivity
    /// (the shared one when null).
    static Ptr create(VantrelLibrary* library = nullptr,
                      std::shared_ptr<DeviceInformationApplicationAddon> device = nullptr);
    VantrelLibraryViewController(VantrelLibrary& library, std::shared_ptr<DeviceInformationApplicationAddon> device);
    /// Cancels the cover requests on their way and any preview.
    ~VantrelLibraryViewController() override;

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    // The cover row's data source and delegates (handed to it in loadView).
    void coverFlowViewRequestImage(platform::ui::CoverFlowView& coverFlow, int index);
    void coverFlowViewSelectionDidChange(platform::ui::CoverFlowView& coverFlow, int index);
    /// A cover request's report.
    void onAsyncImageLoad(const VantrelLibraryLoadImageOperation::Report& report);
    /// Opens game `index`'s details.
    void libraryViewClickedSelectedItem(int index);
    void leaveDetailMode();
    void appStoreButtonClicked();
    void videoPreviewButtonClicked();
    /// Leaves the screen (popped from its navigation controller with animation).
    void close();

    /// The games in the catalogue read when the screen was made.
    int gameCount() const;
    bool isInDetailMode() const { return m_detailMode; }
    /// Cover requests on their way, by index.
    const std::map<int, std::shared_ptr<VantrelLibraryLoadImageOperation>>& imageRequests() const { return m_imageRequests; }
    const std::shared_ptr<platform::ui::MoviePlayer>& moviePlayer() const { return m_mp; }
    /// The alert shown last (tests).
    std::shared_ptr<platform::ui::AlertView> lastAlert() const { return m_alert; }
    /// The preview file of game `index` in the library's bundle; "" when it has none (or one that is
    /// not a plain file name, not a regular file, or too large).
    std::string videoPathForIndex(int index) const;
    /// The value of `key` in game `index`'s record; null when missing or out of range.
    const platform::plist::Value* objectForKey(const std::string& key, int index) const;
    /// The scroll view of game `index`'s texts.
    std::shared_ptr<platform::ui::ScrollView> getDetailViewForIndex(int index) const;

private:
    std::string stringForKey(const std::string& key, int index) const;
    std::shared_ptr<VantrelLibraryView> coverRow() const;
    std::shared_ptr<platform::ui::View> tagged(int tag) const;
    void buildEmptyState(platform::ui::View& root);
    void playVideoForIndex(int index);
    void preloadFinished(const platform::ui::Notification& notification);
    void playbackFinished();
    void cancelPlayback();
    void releasePlayer();
    void showAlert(const std::string& messageKey);
    /// "Open <address> in your browser": what the store buttons say when no browser could be opened.
    void showAddress(const std::string& url);

    VantrelLibrary& m_library;
    std::shared_ptr<DeviceInformationApplicationAddon> m_device;
    platform::ui::Image::Ptr m_defaultImage;
    std::map<int, std::shared_ptr<VantrelLibraryLoadImageOperation>> m_imageRequests;
    platform::plist::Dictionary m_items;
    const platform::plist::Array* m_games = nullptr; ///< inside m_items; null when there are none
    std::shared_ptr<platform::ui::MoviePlayer> m_mp;
    std::shared_ptr<platform::ui::AlertView> m_alert;
    bool m_detailMode = false;
};
