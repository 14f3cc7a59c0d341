#pragma once
// The game library: the catalogue of our other games (covers, titles, texts, store addresses, preview
// videos). The catalogue ships in the resource bundle "VantrelLibrary.bundle" (its Info.plist's "items")
// and may be replaced by a newer one downloaded from the configured content host into the cache folder
// ("VantrelLibrary" in the writable folder, beside the downloaded covers). Covers come from the
// bundle's "img" folder, the cache, or are downloaded on demand from the catalogue's "imageURLPrefix".
// Main thread only, except the operations, which run on the library's own queue.

#include "online/library/vantrel_library_operations.h"
#include "platform/plist/value.h"
#include "platform/ui/image.h"
#include "platform/ui/operation_queue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class StringsBundle;
}

class VantrelLibrary {
public:
    /// The largest catalogue and cover a download may bring.
    static constexpr std::size_t kMaxCatalogueBytes = VantrelLibraryDownloadFileOperation::kMaxBytes;
    static constexpr std::size_t kMaxCoverBytes = VantrelLibraryLoadImageOperation::kMaxBytes;
    /// The longest cover file name taken from a catalogue.
    static constexpr std::size_t kMaxImageNameBytes = 128;

    /// The shared library over the resource folder's "VantrelLibrary.bundle" and the writable folder's
    /// "VantrelLibrary"; made on first use, never destroyed.
    static VantrelLibrary& sharedLibrary();

    /// A library over the bundle folder `bundlePath` with its cache in `cachePath` (created with its
    /// parents; a failure is ignored).
    VantrelLibrary(std::string bundlePath, std::string cachePath);
    ~VantrelLibrary();
    VantrelLibrary(const VantrelLibrary&) = delete;
    VantrelLibrary& operator=(const VantrelLibrary&) = delete;

    /// The catalogue of the player's language: the cached "library.plist" when it is a readable
    /// dictionary, else the bundle's Info.plist; its "items" entry for the first of the player's
    /// languages it has, else "en". Read afresh on every call; none when that entry is missing.
    std::optional<platform::plist::Dictionary> getLocalizedLibraryItems() const;
    /// The cache folder + "/library.plist".
    std::string libraryPlistCachePath() const;
    /// The bundle's "img/<name>.<type>", decoded now; null when missing or not a picture.
    platform::ui::Image::Ptr imageNamed(const std::string& name, const std::string& type) const;
    /// The bundle's text for `key`; the key itself when it has none.
    std::string localizedString(const std::string& key) const;

    /// Queues the loading of a cover: the bundle's picture, else the cache's, else a download of `url`
    /// (saved in the cache when it decodes). The report reaches `action` on the main thread unless the
    /// returned operation is cancelled first. A name that is not a plain file name loads nothing
    /// (reported as a failure).
    std::shared_ptr<VantrelLibraryLoadImageOperation>
    requestImageNamed(const std::string& name, const std::string& type, const std::string& url,
                      VantrelLibraryLoadImageOperation::Action action, std::any context);
    /// Queues the download of a newer catalogue from `url` over the cached one.
    std::shared_ptr<VantrelLibraryDownloadFileOperation>
    checkForUpdates(const std::string& url, VantrelLibraryDownloadFileOperation::Action action);
    /// Removes every regular file of the cache folder but "library.plist" and the covers the current
    /// catalogue names. Listing and removal errors are logged.
    void cleanCache();
    /// Cancels every operation not yet settled, its download included (at shutdown, and when the
    /// library goes).
    void cancelAll();
    /// Whether an operation is still to report (queued, downloading or storing its answer).
    bool hasPendingRequests();

    /// Whether `name` may name a file in the cache: not empty, at most `kMaxImageNameBytes`, no "/",
    /// "\\", ".." or control character, not starting with ".".
    static bool isPlainFileName(const std::string& name);
    /// "cover.png" -> ("cover", "png"); "cover" -> ("cover", "").
    static std::pair<std::string, std::string> splitExtension(const std::string& name);

    const std::string& bundlePath() const { return m_bundle; }
    const std::string& cachePath() const { return m_cachePath; }
    /// Where the operations check, decode and store; their downloads go through the shared "library"
    /// HTTP client.
    platform::ui::OperationQueue& operationQueue() { return m_opQueue; }
    /// The content host ("https://content.example.org") covers may be downloaded from; a cover address
    /// elsewhere (or with no host set) is not fetched.
    void setContentHost(std::string host);
    const std::string& contentHost() const { return m_contentHost; }
    /// Whether `url` lies on `host` ("https://h" + "/...").
    static bool isOnHost(const std::string& url, const std::string& host);
    /// Seconds a download may take (tests shorten it).
    void setFetchTimeout(double seconds) { m_fetchTimeout = seconds; }
    /// The player's languages, most wanted first (tests set them).
    void setPreferredLanguages(std::vector<std::string> languages) { m_languages = std::move(languages); }

private:
    void track(const std::shared_ptr<VantrelLibraryFetchOperation>& operation);

    std::string m_bundle;
    std::string m_cachePath;
    std::string m_contentHost;
    platform::ui::OperationQueue m_opQueue{4};
    std::vector<std::weak_ptr<VantrelLibraryFetchOperation>> m_requests; ///< main thread only
    double m_fetchTimeout = 20;
    std::vector<std::string> m_languages;
    mutable std::unique_ptr<platform::StringsBundle> m_strings;
};
