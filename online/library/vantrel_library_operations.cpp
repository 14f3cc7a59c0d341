/*
 * Fetches, checks and stores the library's catalogue and covers without holding up the main
 * thread. An operation's main() runs on a worker and either finds its result locally or calls
 * fetch(), whose answer comes back on the main thread and is queued again for store(). The result
 * is then posted to the main thread, where report() hands it to the action. The mutex guards what
 * a cancel and a running step both touch: the request and the action. Whichever side takes the
 * action first decides whether anything is reported.
 */
#include "online/library/vantrel_library_operations.h"

#include "online/net/http.h"
#include "platform/jpeg_decoder.h"
#include "platform/log.h"
#include "platform/private_file.h"
#include "platform/plist/serialization.h"
#include "platform/png_codec.h"
#include "platform/ui/run_loop.h"

namespace plist = platform::plist;

// Returns once the request is handed over; the result comes later through the callbacks. Callers
// pass lambdas that capture a raw `this`, which stays valid because the closures built here also
// hold `self`.
void VantrelLibraryFetchOperation::fetch(const std::string& url, std::size_t maxBytes,
                                         std::function<void(std::string&)> handle, std::function<void()> failed) {
    net::HttpRequest request;
    request.url = url;
    request.timeout = m_timeout;
    // Connecting may not take longer than the whole request: a timeout shorter than the request's
    // own connect limit lowers that limit too.
    request.connectTimeout = std::min(m_timeout, request.connectTimeout);
    request.maxBodyBytes = maxBytes;
    auto self = std::static_pointer_cast<VantrelLibraryFetchOperation>(shared_from_this());
    // The answer arrives on the main thread; its checking, decoding and saving go back to the
    // library's queue so that the main thread never decodes a picture or writes a file.
    auto done = [self, handle = std::move(handle), failed = std::move(failed)](const net::HttpResponse& response) {
        // Checked here and again on the queue, since a cancel can come while the body waits for
        // its turn there.
        if (self->isCancelled())
            return;
        if (!response.ok()) {
            platform::log(platform::LogLevel::Info, "library: download failed: %s", response.message.c_str());
            failed();
            return;
        }
        // The response is only a reference for the length of this call, so the body is copied for
        // the later step; the shared pointer spares further copies when the closure itself is
        // copied.
        auto body = std::make_shared<std::string>(response.body);
        self->m_queue->addOperation([self, handle, body] {
            if (!self->isCancelled())
                handle(*body);
        });
    };
    if (!m_client || !m_queue) { // never given a way out: fails like a download that found no network
        platform::log(platform::LogLevel::Warning, "library: no HTTP client to download with");
        platform::ui::RunLoop::main().postToMain([self, failed = std::move(failed)] { failed(); });
        return;
    }
    // The check, the send and the storing of the task share one lock, so a didCancel() running
    // meanwhile waits and then finds the task to cancel.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isCancelled())
        return;
    m_task = m_client->send(std::move(request), std::move(done));
}

// Takes the task out under the lock but cancels it after letting go, so no code reached from
// cancel() runs with the mutex held. The move leaves m_task null, so a second call finds nothing
// to cancel.
void VantrelLibraryFetchOperation::didCancel() {
    std::shared_ptr<net::HttpTask> task;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        task = std::move(m_task);
        m_settled = true;
    }
    if (task)
        task->cancel();
}

VantrelLibraryDownloadFileOperation::VantrelLibraryDownloadFileOperation(std::string fileUrl, std::string dstPath,
                                                                         Action action, double timeout)
    : VantrelLibraryFetchOperation(timeout), m_fileUrl(std::move(fileUrl)), m_dstPath(std::move(dstPath)),
      m_action(std::move(action)) {}

// Accepts only a property list whose root is a dictionary and whose "items" entry is itself a
// dictionary. Empty bytes, a list at the root, or "items" holding an array all give false.
bool VantrelLibraryDownloadFileOperation::isCatalogue(const std::string& bytes) {
    plist::Value root;
    if (bytes.empty() || !plist::parse(bytes.data(), bytes.size(), root))
        return false;
    const plist::Dictionary* dictionary = root.dictionaryValue();
    if (!dictionary)
        return false;
    auto items = dictionary->find("items");
    return items != dictionary->end() && items->second.isDictionary();
}

void VantrelLibraryDownloadFileOperation::main() {
    if (isCancelled())
        return;
    // The operation's work is not over when main() returns: store() or report() follows when the
    // answer is in.
    fetch(m_fileUrl, kMaxBytes, [this](std::string& body) { store(body); }, [this] { report(false); });
}

// Runs on the library's queue. `success` stays false for an unreadable body, a cancel or a failed
// write, and is true only once the file has been replaced.
void VantrelLibraryDownloadFileOperation::store(std::string& body) {
    bool success = false;
    // Only a catalogue replaces the cached one: an error page or a cut file never does.
    if (!isCatalogue(body)) {
        platform::log(platform::LogLevel::Warning, "library: the downloaded catalogue is not readable; kept the old one");
    } else if (!isCancelled()) {
        std::string error;
        success = platform::writeFileAtomically(m_dstPath, std::vector<unsigned char>(body.begin(), body.end()), &error);
        if (!success)
            platform::log(platform::LogLevel::Warning, "library: %s", error.c_str());
    }
    auto self = std::static_pointer_cast<VantrelLibraryDownloadFileOperation>(shared_from_this());
    // Handed to the main thread without waiting for it: the worker holds no lock and never blocks
    // on the main thread.
    platform::ui::RunLoop::main().postToMain([self, success] { self->report(success); });
}

// Moves the action out under the lock and calls it after unlocking, so the action may use this
// operation without a deadlock. After a cancel the action is empty and nothing is called; a second
// report finds it empty too. The operation already counts as settled when the action runs.
void VantrelLibraryDownloadFileOperation::report(bool success) {
    Action action;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        action = std::move(m_action);
        m_action = nullptr;
        settle();
    }
    if (action)
        action(Report{success, std::static_pointer_cast<VantrelLibraryDownloadFileOperation>(shared_from_this())});
}

void VantrelLibraryDownloadFileOperation::didCancel() {
    // The base call must come before the lock: it takes the same mutex, which is not recursive.
    VantrelLibraryFetchOperation::didCancel();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_action = nullptr;
}

VantrelLibraryLoadImageOperation::VantrelLibraryLoadImageOperation(std::string bundlePath, std::string cachePath,
                                                                   std::string urlIfMissing, Action action,
                                                                   std::any context, double timeout)
    : VantrelLibraryFetchOperation(timeout), m_bundlePath(std::move(bundlePath)), m_cachePath(std::move(cachePath)), m_url(std::move(urlIfMissing)),
      m_action(std::move(action)), m_context(std::move(context)) {}

// Reads big-endian fields straight from the header, so the size is known before memory is spent on
// pixels. The outputs are set only when it returns true.
bool VantrelLibraryLoadImageOperation::pictureSize(const std::string& bytes, unsigned& width, unsigned& height) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    auto big16 = [&](std::size_t at) { return unsigned(data[at]) << 8 | data[at + 1]; };
    // The bytes 00 00 04 00 become 0 << 16 | 0x0400, which is 1024.
    auto big32 = [&](std::size_t at) { return big16(at) << 16 | big16(at + 2); };
    // PNG: the signature, then the IHDR chunk (length, "IHDR", width, height).
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G' &&
        bytes.compare(12, 4, "IHDR") == 0) {
        width = big32(16);
        height = big32(20);
        return true;
    }
    // JPEG: segments after the start marker until a start-of-frame, which holds height and width.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    std::size_t at = 2;
    // At least four bytes must remain: the marker pair and the two-byte length read below.
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            return false;
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        const std::size_t length = big16(at + 2);
        // 0xC4, 0xC8 and 0xCC lie within the start-of-frame range but do not begin a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After the marker pair come the length (2 bytes), the sample precision (1), the
            // height (2) and the width (2), so the width ends at at + 8.
            if (length < 7 || at + 9 > size)
                return false;
            height = big16(at + 5);
            width = big16(at + 7);
            return true;
        }
        if (length < 2 || marker == 0xD9 || marker == 0xDA)
            return false; // the picture's data starts, or ends, before any frame header
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16
        // puts the next marker at 2 + 2 + 16 = 20.
        at += 2 + length;
    }
    return false;
}

platform::ui::Image::Ptr VantrelLibraryLoadImageOperation::decode(const std::string& bytes) {
    unsigned width = 0, height = 0;
    if (!pictureSize(bytes, width, height))
        return nullptr;
    // A side of exactly 2048 passes and 2049 is refused; one side over the limit is enough.
    if (width > kMaxCoverSide || height > kMaxCoverSide) {
        platform::log(platform::LogLevel::Warning, "library: a cover of %ux%u pixels is larger than covers are; "
                                                   "not decoded", width, height);
        return nullptr;
    }
    platform::RasterImage raster;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() > 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        if (!platform::decodePNGToRGBA(bytes.data(), bytes.size(), raster))
            return nullptr;
    } else if (bytes.size() > 3 && data[0] == 0xFF && data[1] == 0xD8) {
        if (!platform::decodeJPEG(bytes.data(), bytes.size(), raster))
            return nullptr;
    } else {
        return nullptr;
    }
    return platform::ui::Image::fromRaster(raster);
}

// Reads at most kMaxBytes and passes the bytes to the same decode() that downloads use, so cached
// and fresh covers obey the same limits.
platform::ui::Image::Ptr VantrelLibraryLoadImageOperation::decodeFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (path.empty() || platform::readFileContents(path, bytes, nullptr, kMaxBytes) != platform::ReadStatus::Ok)
        return nullptr;
    return decode(std::string(bytes.begin(), bytes.end()));
}

// Tries the bundle, then the cache, then the network, and moves on whenever a step yields no
// picture. A cached file that no longer decodes therefore leads to a download that replaces it. A
// download needs a cache path too, because store() writes there.
void VantrelLibraryLoadImageOperation::main() {
    platform::ui::Image::Ptr image;
    if (!isCancelled() && !m_bundlePath.empty())
        image = decodeFile(m_bundlePath);
    if (!image && !isCancelled() && !m_cachePath.empty())
        image = decodeFile(m_cachePath);
    if (!image && !isCancelled() && !m_url.empty() && !m_cachePath.empty()) {
        fetch(m_url, kMaxBytes, [this](std::string& body) { store(body); }, [this] { report(nullptr); });
        return;
    }
    // Reached with a local picture, with none and nowhere to download from, or after a cancel; in
    // the last case report() finds no action left.
    auto self = std::static_pointer_cast<VantrelLibraryLoadImageOperation>(shared_from_this());
    platform::ui::RunLoop::main().postToMain([self, image] { self->report(image); });
}

void VantrelLibraryLoadImageOperation::store(std::string& body) {
    // Saved only when it is a picture: nothing else ever lands in the cache under a cover's name.
    platform::ui::Image::Ptr image = decode(body);
    if (image) {
        std::string error;
        // A failed write is only logged: the picture is already decoded and is still reported, it
        // just will not be in the cache next time.
        if (!platform::writeFileAtomically(m_cachePath, std::vector<unsigned char>(body.begin(), body.end()), &error))
            platform::log(platform::LogLevel::Warning, "library: %s", error.c_str());
    } else {
        platform::log(platform::LogLevel::Warning, "library: a downloaded cover is not a picture");
    }
    auto self = std::static_pointer_cast<VantrelLibraryLoadImageOperation>(shared_from_this());
    platform::ui::RunLoop::main().postToMain([self, image] { self->report(image); });
}

// Success simply means a non-null image. The context is moved out with the action and handed back,
// which lets the caller tell which request this answers.
void VantrelLibraryLoadImageOperation::report(platform::ui::Image::Ptr image) {
    Action action;
    std::any context;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        action = std::move(m_action);
        context = std::move(m_context);
        m_action = nullptr;
        settle();
    }
    if (action)
        action(Report{image != nullptr, std::move(context), image});
}

// Drops the context along with the action, so whatever the caller put in it is let go at the
// cancel. The base call again comes before the lock.
void VantrelLibraryLoadImageOperation::didCancel() {
    VantrelLibraryFetchOperation::didCancel();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_action = nullptr;
    m_context.reset();
}
