#pragma once
// The game library's two background operations: the download of a newer catalogue and the loading of
// one cover. Each runs on the library's queue; a download goes through the library's HTTP client, and
// its answer is checked, decoded and stored back on the library's queue. Each reports once, on the
// main thread, to its action; a cancelled operation (cancelled on the main thread) never reports, even
// when its download completes later (`cancel` forgets the action and cancels the request at once).
// Workers never wait for the main thread.

#include "platform/ui/image.h"
#include "platform/ui/operation_queue.h"

#include <any>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace net {
class HttpClient;
class HttpTask;
struct HttpResponse;
} // namespace net

/// What both operations share: the download through the HTTP client, its second stage on the library's
/// queue, and cancellation of both.
class VantrelLibraryFetchOperation : public platform::ui::Operation {
public:
    /// Where downloads go and where their answers are handled; both must outlive every operation not
    /// yet settled (the library cancels its operations before it goes).
    void setChannels(net::HttpClient& client, platform::ui::OperationQueue& queue) {
        m_client = &client;
        m_queue = &queue;
    }
    /// Whether the operation has reported or was cancelled: nothing more will come of it.
    bool isSettled() const { return m_settled; }

protected:
    explicit VantrelLibraryFetchOperation(double timeout) : m_timeout(timeout) {}

    /// Sends a GET of `url` (answers over `maxBytes` fail); `handle` runs on the library's queue with
    /// the body of a 2xx answer. A failure is logged and `failed` runs on the main thread instead.
    void fetch(const std::string& url, std::size_t maxBytes, std::function<void(std::string&)> handle,
               std::function<void()> failed);
    void didCancel() override;
    /// Marks the operation settled (when it reports).
    void settle() { m_settled = true; }

    std::mutex m_mutex;

private:
    double m_timeout;
    net::HttpClient* m_client = nullptr;
    platform::ui::OperationQueue* m_queue = nullptr;
    std::shared_ptr<net::HttpTask> m_task; ///< guarded by m_mutex
    std::atomic<bool> m_settled{false};
};

/// Downloads `fileUrl` and, when the answer is a 2xx that reads as a catalogue (a property-list
/// dictionary with an "items" dictionary), replaces `dstPath` with it atomically.
class VantrelLibraryDownloadFileOperation : public VantrelLibraryFetchOperation {
public:
    struct Report {
        bool success = false; ///< a catalogue was received and stored
        std::shared_ptr<VantrelLibraryDownloadFileOperation> operation;
    };
    using Action = std::function<void(const Report&)>;

    /// The largest catalogue a download may bring.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    VantrelLibraryDownloadFileOperation(std::string fileUrl, std::string dstPath, Action action,
                                        double timeout);
    const std::string& fileUrl() const { return m_fileUrl; }
    const std::string& dstPath() const { return m_dstPath; }

    /// Whether `bytes` read as a catalogue.
    static bool isCatalogue(const std::string& bytes);

protected:
    void main() override;
    void didCancel() override;

private:
    void store(std::string& body);
    void report(bool success);

    std::string m_fileUrl;
    std::string m_dstPath;
    Action m_action; ///< guarded by m_mutex; cleared on cancel
};

/// Loads one cover: `bundlePath`, else `cachePath`, else downloads `urlIfMissing` and, when the data
/// decodes as a picture, saves it at `cachePath`.
class VantrelLibraryLoadImageOperation : public VantrelLibraryFetchOperation {
public:
    struct Report {
        bool success = false;                ///< a picture was decoded
        std::any context;                    ///< as given
        platform::ui::Image::Ptr image;      ///< null on failure
    };
    using Action = std::function<void(const Report&)>;

    VantrelLibraryLoadImageOperation(std::string bundlePath, std::string cachePath, std::string urlIfMissing,
                                     Action action, std::any context, double timeout);
    const std::string& bundlePath() const { return m_bundlePath; }
    const std::string& cachePath() const { return m_cachePath; }
    const std::string& urlIfMissing() const { return m_url; }

    /// The largest cover file read or downloaded.
    static constexpr std::size_t kMaxBytes = 2 * 1024 * 1024;
    /// Covers are far smaller; a larger picture is refused before it is decoded (a small file can
    /// hold a huge picture, and decoded covers are kept).
    static constexpr unsigned kMaxCoverSide = 2048;

    /// A PNG or JPEG picture from bytes; null when they are neither, damaged, or wider or taller than
    /// `kMaxCoverSide`.
    static platform::ui::Image::Ptr decode(const std::string& bytes);
    /// The pixel size a PNG or JPEG states in its header, read without decoding; false when the bytes
    /// are neither or the header is cut.
    static bool pictureSize(const std::string& bytes, unsigned& width, unsigned& height);
    /// The picture of a file (at most the cover cap); null when missing or not a picture.
    static platform::ui::Image::Ptr decodeFile(const std::string& path);

protected:
    void main() override;
    void didCancel() override;

private:
    void store(std::string& body);
    void report(platform::ui::Image::Ptr image);

    std::string m_bundlePath;
    std::string m_cachePath;
    std::string m_url;
    Action m_action; ///< guarded by m_mutex; cleared on cancel
    std::any m_context;
};
