#pragma once
// HTTP for the online services, over libcurl. A request runs on an operation-queue worker and its
// answer comes back on the main run loop. Every request obeys the same rules: TLS certificates and
// host names are always verified; plain http is refused unless the host is a loopback address (the
// tests' fake servers); the whole exchange has a time limit; answers larger than a cap are cut off and
// fail; only a 2xx answer is a success. Redirects are followed up to a limit, each hop under the same
// address rule, and only by a request that carries nothing to protect: a plain GET or HEAD without an
// Authorization header, a cookie or a body. Any other request (a signed one, a login with its password,
// a form with a client secret, an upload) answered with a redirect fails as the server's error: its
// credentials never reach another address, and a signature is never re-sent for an address it was not
// made for. Messages say what went wrong in words a player can read and never contain a
// header, a body or a query string (where a secret could sit).

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {
class OperationQueue;
}

namespace net {

using Header = std::pair<std::string, std::string>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::string body;
    double timeout = 20;                           ///< seconds for the whole exchange, redirects included
    double connectTimeout = 10;                    ///< seconds to connect
    std::size_t maxBodyBytes = 1024 * 1024;        ///< an answer body beyond this fails as TooLarge
    int maxRedirects = 3;                          ///< hops followed; one more fails as TooManyRedirects

    /// Whether a redirect may be followed: a GET or HEAD without a body, an Authorization header or a
    /// cookie. Any other request's redirect fails with `HttpError::Status`.
    bool mayFollowRedirects() const;

    /// Replaces (or adds) a header; names compare without case.
    void setHeader(std::string_view name, std::string value);
    /// The value of a header, "" when absent.
    std::string header(std::string_view name) const;
};

/// Why a request failed; `None` is a 2xx answer.
enum class HttpError {
    None,
    InvalidAddress,    ///< not an http(s) address we can parse
    InsecureAddress,   ///< plain http to a host that is not a loopback address
    CannotResolve,     ///< the host name is unknown
    CannotConnect,     ///< refused or unreachable
    Timeout,           ///< the time limit passed
    Tls,               ///< the certificate or the TLS exchange failed
    TooLarge,          ///< the answer is larger than the cap
    HeadersTooLarge,   ///< the answer's headers are larger than 64 KiB
    Malformed,         ///< the answer is not valid HTTP (a garbage status line, say)
    TooManyRedirects,  ///< more redirects than allowed
    Status,            ///< the server answered, but not with a 2xx (nor a redirect the request may follow)
    Cancelled,         ///< the request was cancelled
    Transport,         ///< any other failure on the way
};
/// "none", "invalid address", ..., "transport".
const char* httpErrorName(HttpError error);

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;             ///< the last HTTP status, 0 when no answer came
    std::vector<Header> headers; ///< of the last answer
    std::string body;            ///< of the last answer (also for a non-2xx answer)
    std::string message;         ///< what went wrong, for people; empty on success

    bool ok() const { return error == HttpError::None; }
    /// The value of a header of the answer, "" when absent; names compare without case.
    std::string header(std::string_view name) const;
};

/// Whether a URL may be requested at all: https to any host, http only to 127.0.0.0/8, ::1 or
/// "localhost". Sets `error` and `message` when it may not.
bool isAllowedAddress(const std::string& url, HttpError* error = nullptr, std::string* message = nullptr);

/// Whether the address's host, as libcurl reads it, is this computer: 127.0.0.0/8, ::1 or "localhost"
/// (user names, ports and look-alike hosts such as "127.0.0.1.example.org" do not fool it).
bool isLoopbackAddress(const std::string& url);

/// Runs the request on the calling thread (a worker: it blocks). `cancel`, when given, aborts the
/// exchange soon after it becomes true.
HttpResponse perform(const HttpRequest& request, const std::atomic<bool>* cancel = nullptr);

/// One request sent through an `HttpClient`; cancelling it means its completion is never called.
class HttpTask {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    friend class HttpClient;
    std::atomic<bool> m_cancelled{false};
};

/// Sends requests on an operation queue and calls each completion on the main run loop.
class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    /// The client of one online service ("plus", "analytics", "twitter"...), with a queue of two
    /// workers of its own: requests hung on a slow service never hold up another service's. Never
    /// destroyed, so that no worker is joined while the program exits.
    static HttpClient& shared(std::string_view service);

    /// Runs requests on `queue`, which must outlive the client.
    explicit HttpClient(platform::ui::OperationQueue& queue);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues the request. `done` runs on the main thread with the answer, unless the task (or the
    /// client, through `cancelAll`) was cancelled first. An exception thrown by `done` is caught and
    /// logged there: it never reaches the run loop.
    std::shared_ptr<HttpTask> send(HttpRequest request, Completion done);
    /// Cancels every request not yet completed (at shutdown: workers stop waiting on the network).
    void cancelAll();

private:
    platform::ui::OperationQueue& m_queue;
    std::mutex m_mutex;
    std::vector<std::weak_ptr<HttpTask>> m_tasks;
};

} // namespace net
