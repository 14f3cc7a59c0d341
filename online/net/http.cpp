/*
 * Makes HTTP exchanges with libcurl, either blocking through perform or queued through HttpClient.
 * Each hop's address is checked first, read by libcurl's own parser; callbacks then gather headers
 * and body in a Transfer within size limits, and a failure ends as an HttpError with a readable
 * message. HttpClient::send wraps a request in an Exchange that the worker fills and the
 * completion reads, so neither needs the client object. A task's atomic flag carries cancellation:
 * the progress callback polls it during a transfer, and the completion checks it again before
 * calling the caller's function.
 */
#include "online/net/http.h"

#include "platform/log.h"
#include "platform/ui/operation_queue.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace net {

namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr const char* kUserAgent = "zandoro2";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths are compared first because std::equal reads a.size() characters from b. The
    // casts are needed because std::tolower is undefined for a negative char other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns the first match. A missing header and one with an empty value both give an empty string,
// so callers cannot tell them apart.
std::string findHeader(const std::vector<Header>& headers, std::string_view name) {
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name))
            return value;
    return {};
}

void initialiseCurl() {
    // curl_global_init has to complete before other libcurl calls, and several threads may arrive
    // here together; call_once makes the later ones wait for the first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Decides from the text alone, without a name lookup: a name other than localhost gives false even
// if it would resolve to this computer.
bool isLoopbackHost(std::string host) {
    if (equalsIgnoringCase(host, "localhost"))
        return true;
    // libcurl reports an IPv6 host with its brackets, which inet_pton does not accept: "[::1]"
    // becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

/// The parts of a URL as libcurl itself reads them, so that the host we check is the host it connects
/// to. False when libcurl cannot parse the URL.
struct UrlParts {
    std::string scheme, host, port;
};
bool splitUrl(const std::string& url, UrlParts& parts) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return false;
    // With no flags set, libcurl wants a scheme it supports, so "example.com/x" is refused here
    // rather than guessed to be http.
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto get = [&](CURLUPart part, std::string& out, unsigned flags) {
        char* text = nullptr;
        if (curl_url_get(handle, part, &text, flags) == CURLUE_OK && text != nullptr) {
            out = text;
            curl_free(text);
            return true;
        }
        return false;
    };
    ok = ok && get(CURLUPART_SCHEME, parts.scheme, 0) && get(CURLUPART_HOST, parts.host, 0);
    if (ok)
        get(CURLUPART_PORT, parts.port, CURLU_DEFAULT_PORT);
    curl_url_cleanup(handle);
    return ok;
}

/// What one exchange collects; filled by libcurl's callbacks on the worker.
struct Transfer {
    std::string body;
    std::vector<Header> headers;
    std::size_t maxBody = 0;
    std::size_t headerBytes = 0;
    // Both flags are set before a callback returns 0, since libcurl then reports just a write
    // error; errorOf reads them to tell a size limit from another failure.
    bool tooLarge = false;
    bool headersTooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

// libcurl calls these from C: nothing may be thrown through them, so each catches everything and
// answers with the value that makes libcurl stop the transfer.
extern "C" size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto* transfer = static_cast<Transfer*>(user);
    try {
        const std::size_t length = size * count;
        // A body of exactly maxBody passes: with a limit of 100 and 60 bytes collected, a chunk of
        // 40 is kept, while one of 41 stops the transfer and is not appended.
        if (transfer->body.size() + length > transfer->maxBody) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->body.append(data, length);
        return length;
    } catch (...) {
        return 0;
    }
}

extern "C" size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto* transfer = static_cast<Transfer*>(user);
    try {
        const std::size_t length = size * count;
        transfer->headerBytes += length;
        if (transfer->headerBytes > kMaxHeaderBytes) {
            transfer->headersTooLarge = true;
            return 0;
        }
        std::string_view line(data, length);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            transfer->headers.clear(); // a new answer starts (after a 100 Continue, say)
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            // Leading blanks are dropped, so "Location:  /a" is stored as Location and /a. Lines
            // without a colon, such as the blank one ending the headers, count towards the limit
            // but are not stored.
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            transfer->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        }
        return length;
    } catch (...) {
        return 0;
    }
}

extern "C" int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto* transfer = static_cast<Transfer*>(user);
    // A non-zero answer makes libcurl end with CURLE_ABORTED_BY_CALLBACK. libcurl keeps calling
    // this while no data flows, so a cancel is noticed during a stalled exchange as well.
    return transfer->cancel != nullptr && transfer->cancel->load() ? 1 : 0;
}

HttpError errorOf(CURLcode code, const Transfer& transfer) {
    // Tested before the code, because a header line refused by onHeader surfaces as
    // CURLE_WRITE_ERROR and would otherwise be reported as Transport.
    if (transfer.headersTooLarge)
        return HttpError::HeadersTooLarge;
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_OUT_OF_MEMORY:
        // libcurl refuses a single header line beyond its own limit with this code, before our callback
        // sees it; a memory shortage of ours would have thrown before the transfer began.
        return transfer.body.empty() ? HttpError::HeadersTooLarge : HttpError::Transport;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // an answer that is not HTTP ("HTTP/0.9"); the address was checked before
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpError::Malformed;
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        // CURLE_FILESIZE_EXCEEDED means the announced length was over the limit. For a write
        // error, tooLarge separates the limit in onBody from an exception caught in a callback.
        return transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED ? HttpError::TooLarge : HttpError::Transport;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpError::CannotResolve;
    case CURLE_COULDNT_CONNECT:
        return HttpError::CannotConnect;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError::Cancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpError::Tls;
    case CURLE_URL_MALFORMAT:
        return HttpError::InvalidAddress;
    default:
        return HttpError::Transport;
    }
}

std::string messageOf(HttpError error, const HttpRequest& request, long status, CURLcode code) {
    switch (error) {
    case HttpError::None:
        return {};
    case HttpError::InvalidAddress:
        return "the address is not a valid http or https address";
    case HttpError::InsecureAddress:
        return "plain http is only allowed to this computer; use https";
    case HttpError::CannotResolve:
        return "the server's name could not be found";
    case HttpError::CannotConnect:
        return "could not connect to the server";
    case HttpError::Timeout: {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", request.timeout);
        return std::string("the server did not answer within ") + seconds + " s";
    }
    case HttpError::Tls:
        return "the server's certificate could not be verified";
    case HttpError::TooLarge:
        return "the server's answer was larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    case HttpError::HeadersTooLarge:
        return "the server's answer had headers larger than " + std::to_string(kMaxHeaderBytes / 1024) + " KiB";
    case HttpError::Malformed:
        return "the server's answer was not valid HTTP";
    case HttpError::TooManyRedirects:
        return "the server redirected more than " + std::to_string(request.maxRedirects) + " times";
    case HttpError::Status:
        return "the server answered with status " + std::to_string(status);
    case HttpError::Cancelled:
        return "the request was cancelled";
    case HttpError::Transport:
        return std::string("the exchange with the server failed: ") + curl_easy_strerror(code);
    }
    return {};
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs a request hop by hop, with a fresh curl handle and Transfer each time, until a final answer
// or an error. Every new address passes through isAllowedAddress, so a redirect from https to
// plain http on another computer ends with InsecureAddress. Exceptions can leave this function;
// perform turns them into a response.
HttpResponse performChecked(const HttpRequest& request, const std::atomic<bool>* cancel) {
    initialiseCurl();
    HttpResponse response;
    // Writes into the shared response and returns a copy, so "return fail(...)" ends the request,
    // while the bare call for a refused redirect leaves the message to be replaced afterwards.
    auto fail = [&](HttpError error, long status = 0, CURLcode code = CURLE_OK) {
        response.error = error;
        response.status = status;
        response.message = messageOf(error, request, status, code);
        return response;
    };

    std::string url = request.url;
    const std::string& method = request.method;
    const bool mayFollow = request.mayFollowRedirects();
    // One deadline covers all hops: with a timeout of 10 s and a first hop of 4 s, the second gets
    // about 6000 ms. The steady clock keeps changes to the system time from moving it.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(request.timeout * 1000));

    for (int hop = 0;; ++hop) {
        HttpError addressError = HttpError::None;
        if (!isAllowedAddress(url, &addressError))
            return fail(addressError);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        // This has to come before CURLOPT_TIMEOUT_MS is set, because 0 means no time limit there.
        if (left.count() <= 0)
            return fail(HttpError::Timeout);

        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (!curl)
            return fail(HttpError::Transport, 0, CURLE_FAILED_INIT);
        Transfer transfer;
        transfer.maxBody = request.maxBodyBytes;
        transfer.cancel = cancel;

        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which is required when transfers run
        // on several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L); // followed below, each hop checked
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::min<long long>(left.count(), request.connectTimeout * 1000)));
        // Refuses an answer early when its announced length is over the limit; onBody still
        // counts, because a length may be absent.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
        // The progress callback is not called unless this option is switched off, so without this
        // line a cancel would not interrupt a running transfer.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);

        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            // POSTFIELDS makes the request a POST, and CUSTOMREQUEST replaces just the verb, so a
            // PUT sends its body the same way. An empty POST or PUT still sends a length of 0,
            // while a DELETE without a body sends none.
            if (method != "POST")
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (method == "POST" || !request.body.empty() || method == "PUT") {
                // The explicit size lets a body containing NUL bytes go out whole. libcurl keeps
                // the pointer without copying the data, so request.body must stay unchanged until
                // the transfer ends.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
            }
        }

        std::unique_ptr<curl_slist, SlistDeleter> list;
        auto append = [&](const std::string& line) {
            curl_slist* next = curl_slist_append(list.get(), line.c_str());
            // curl_slist_append returns the list's head, usually the pointer already held.
            // Ownership is released first, because reset would otherwise free the very list that
            // was just extended.
            if (next != nullptr) {
                (void)list.release();
                list.reset(next);
            }
        };
        append("Expect:"); // no 100-continue round trip
        for (const auto& [name, value] : request.headers)
            append(name + ": " + value);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());

        const CURLcode code = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // Tested before the result code, so a request cancelled just as it finished still reports
        // Cancelled.
        if (cancel != nullptr && cancel->load())
            return fail(HttpError::Cancelled, status);
        if (code != CURLE_OK)
            return fail(errorOf(code, transfer), status, code);

        response.status = status;
        response.headers = std::move(transfer.headers);
        response.body = std::move(transfer.body);
        if (status >= 200 && status < 300) {
            response.error = HttpError::None;
            response.message.clear();
            return response;
        }
        char* location = nullptr;
        // With FOLLOWLOCATION off, this gives the address the redirect leads to, already made
        // absolute from a relative Location. The string belongs to the handle, so it is copied
        // into url before the handle is destroyed at the end of this turn.
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        // A request with credentials or data is never re-sent elsewhere, nor with a signature made for
        // another address: its redirect is the server's error, reported as such.
        if (isRedirect(status) && !mayFollow) {
            fail(HttpError::Status, status);
            response.message = "the server answered with a redirect (status " + std::to_string(status) +
                               "), which is not followed for a request that carries credentials or data";
            return response;
        }
        if (!isRedirect(status) || location == nullptr || location[0] == '\0')
            return fail(HttpError::Status, status);
        // With maxRedirects at 2, hops 0 and 1 are followed and a redirect at hop 2 fails, so at
        // most three requests go out.
        if (hop >= request.maxRedirects)
            return fail(HttpError::TooManyRedirects, status);
        url = location;
    }
}

} // namespace

void HttpRequest::setHeader(std::string_view name, std::string value) {
    for (auto& [key, current] : headers)
        if (equalsIgnoringCase(key, name)) {
            current = std::move(value);
            return;
        }
    headers.emplace_back(std::string(name), std::move(value));
}

std::string HttpRequest::header(std::string_view name) const {
    return findHeader(headers, name);
}

// Header names match in any case, so "authorization" prevents following too, while a header with
// an empty value counts as absent. performChecked asks once, before the first hop, and keeps the
// answer.
bool HttpRequest::mayFollowRedirects() const {
    return (method == "GET" || method == "HEAD") && body.empty() && header("Authorization").empty() &&
           header("Cookie").empty();
}

std::string HttpResponse::header(std::string_view name) const {
    return findHeader(headers, name);
}

const char* httpErrorName(HttpError error) {
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::InvalidAddress: return "invalid address";
    case HttpError::InsecureAddress: return "insecure address";
    case HttpError::CannotResolve: return "cannot resolve";
    case HttpError::CannotConnect: return "cannot connect";
    case HttpError::Timeout: return "timeout";
    case HttpError::Tls: return "tls";
    case HttpError::TooLarge: return "too large";
    case HttpError::HeadersTooLarge: return "headers too large";
    case HttpError::Malformed: return "malformed";
    case HttpError::TooManyRedirects: return "too many redirects";
    case HttpError::Status: return "status";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::Transport: return "transport";
    }
    return "unknown";
}

bool isLoopbackAddress(const std::string& url) {
    initialiseCurl();
    UrlParts parts;
    return splitUrl(url, parts) && isLoopbackHost(parts.host);
}

bool isAllowedAddress(const std::string& url, HttpError* error, std::string* message) {
    initialiseCurl();
    HttpError result = HttpError::None;
    UrlParts parts;
    if (!splitUrl(url, parts) || parts.host.empty())
        result = HttpError::InvalidAddress;
    else if (parts.scheme == "https")
        result = HttpError::None;
    else if (parts.scheme == "http")
        result = isLoopbackHost(parts.host) ? HttpError::None : HttpError::InsecureAddress;
    else
        result = HttpError::InvalidAddress;
    if (error != nullptr)
        *error = result;
    if (message != nullptr)
        *message = messageOf(result, HttpRequest{}, 0, CURLE_OK);
    return result == HttpError::None;
}

// Turns a standard exception, such as a failed allocation, into a Transport response, so
// HttpOperation::main can store the result without a handler of its own.
HttpResponse perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
    try {
        return performChecked(request, cancel);
    } catch (const std::exception& e) {
        HttpResponse response;
        response.error = HttpError::Transport;
        response.message = std::string("the request could not be made: ") + e.what();
        return response;
    }
}

namespace {

/// What one queued request shares between the worker and the main thread. The operation holds it,
/// and so does its completion; it never holds the operation (no cycle).
struct Exchange {
    HttpRequest request;
    // Keeps the task alive, and with it the flag the operation points to, even if the caller drops
    // the pointer that send returned.
    std::shared_ptr<HttpTask> task;
    HttpResponse response;
    HttpClient::Completion done;
};

class HttpOperation : public platform::ui::Operation {
public:
    HttpOperation(std::shared_ptr<Exchange> exchange, const std::atomic<bool>* cancel)
        : m_exchange(std::move(exchange)), m_cancel(cancel) {}

protected:
    void main() override { m_exchange->response = perform(m_exchange->request, m_cancel); }

private:
    std::shared_ptr<Exchange> m_exchange;
    const std::atomic<bool>* m_cancel; ///< the task's flag; the exchange keeps the task alive
};

} // namespace

namespace {

struct SharedClients {
    std::mutex mutex;
    std::map<std::string, HttpClient*, std::less<>> clients;
};

SharedClients& sharedClients() {
    static auto* clients = new SharedClients; // never destroyed, like the clients and their workers
    return *clients;
}

} // namespace

// Creates the client for a name on first use and returns the same one afterwards. Neither it nor
// its queue is deleted, so the reference stays valid. The lock covers lookup and insertion
// together; otherwise two threads could each make a client for one name.
HttpClient& HttpClient::shared(std::string_view service) {
    SharedClients& all = sharedClients();
    std::lock_guard lock(all.mutex);
    auto it = all.clients.find(service);
    if (it == all.clients.end()) {
        auto* queue = new platform::ui::OperationQueue(2);
        it = all.clients.emplace(std::string(service), new HttpClient(*queue)).first;
    }
    return *it->second;
}

HttpClient::HttpClient(platform::ui::OperationQueue& queue) : m_queue(queue) {}

// Flags the requests without waiting for their workers. An operation still running works on its
// Exchange and not on this client, so it can finish later.
HttpClient::~HttpClient() {
    cancelAll();
}

std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, Completion done) {
    auto task = std::make_shared<HttpTask>();
    auto exchange = std::make_shared<Exchange>();
    exchange->request = std::move(request);
    exchange->task = task;
    exchange->response.error = HttpError::Cancelled; // what an operation cancelled before it ran reports
    exchange->response.message = "the request was cancelled";
    exchange->done = std::move(done);

    auto operation = std::make_shared<HttpOperation>(exchange, &task->m_cancelled);
    operation->setCompletion([exchange] {
        // Moving the function out ends the exchange's hold on whatever it captured, so the
        // captures are released when this call returns, even if the exchange lives on. A cancelled
        // task drops it uncalled.
        auto done = std::move(exchange->done);
        exchange->done = nullptr;
        if (exchange->task->isCancelled() || !done)
            return;
        try {
            done(exchange->response);
        } catch (const std::exception& e) {
            platform::log(platform::LogLevel::Error, "online: a request's completion failed: %s", e.what());
        } catch (...) {
            platform::log(platform::LogLevel::Error, "online: a request's completion failed");
        }
    });
    {
        std::lock_guard lock(m_mutex);
        // Finished requests leave expired entries behind; dropping them on each send keeps the
        // list from growing with every request made.
        std::erase_if(m_tasks, [](const std::weak_ptr<HttpTask>& t) { return t.expired(); });
        m_tasks.push_back(task);
    }
    // Queued after the task is in the list, so cancelAll can reach the request from the moment it
    // may run.
    m_queue.addOperation(operation);
    return task;
}

void HttpClient::cancelAll() {
    std::lock_guard lock(m_mutex);
    for (auto& weak : m_tasks)
        if (auto task = weak.lock())
            task->cancel();
    m_tasks.clear();
}

} // namespace net
