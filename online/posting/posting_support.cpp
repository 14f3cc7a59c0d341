/*
 * Gives the posting dialogs their common services and lets two of them, the connectivity answer
 * and the browser start, be replaced by a stored function. A replacement is looked up at each
 * call, so setting or clearing it takes effect at once. The alerts go through one helper that
 * differs only in its texts. The page loader translates between the web view's request and page
 * types and those of the HTTP layer.
 */
#include "online/posting/posting_support.h"

#include "online/net/http.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/web_view.h"
#include "shell/device_information_application_addon.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Handed to the child process so that it inherits the game's environment, where xdg-open finds the
// desktop session.
extern char** environ;

namespace posting {

namespace {

// Returns a reference to a static made on first use, so the setter and the reader share one object
// and no start-up order matters. It begins empty, which means no replacement.
std::function<int()>& connectivitySource() {
    static std::function<int()> source;
    return source;
}

std::function<bool(const std::string&)>& browserOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<platform::ui::AlertView>(title, message,
                                                           std::weak_ptr<platform::ui::AlertViewDelegate>(),
                                                           platform::localized("SM Ok Button"));
    alert->show();
}

} // namespace

int connectivity() {
    if (connectivitySource())
        return connectivitySource()();
    return DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity();
}

void setConnectivitySource(std::function<int()> source) {
    connectivitySource() = std::move(source);
}

void showConnectionErrorAlert(const char* serviceKey) {
    showAlert(platform::localized("SM Connection Error Title"),
              platform::localizedFormat("SM Connection Error Message", platform::localized(serviceKey)));
}

void showPostFailedAlert(const char* serviceKey) {
    showAlert(platform::localized("SM Post Failed Title"),
              platform::localizedFormat("SM Post Failed Message", platform::localized(serviceKey)));
}

void showNotAvailableAlert(const char* messageKey) {
    showAlert(platform::localized("SM Posting Not Available"), platform::localized(messageKey));
}

// When neither mark is found, find_first_of gives npos and substr keeps the whole text.
// "page?code=7#top" becomes "page".
std::string redactedAddress(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

bool openInDesktopBrowser(const std::string& url) {
    net::HttpError error = net::HttpError::None;
    // Checked ahead of the replacement opener too, so a replacement sees only addresses that would
    // also reach the real browser.
    if (!net::isAllowedAddress(url, &error)) {
        platform::log(platform::LogLevel::Warning, "posting: not opening %s in the browser (%s)",
                      redactedAddress(url).c_str(), net::httpErrorName(error));
        return false;
    }
    if (browserOpener())
        return browserOpener()(url);
    // posix_spawnp takes pointers to writable characters, so both arguments are copied into
    // strings that live until the call returns.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error comes back as the result, not in errno. Zero says that the child was started, not
    // that a page opened.
    const int result = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (result != 0) {
        platform::log(platform::LogLevel::Warning, "posting: the desktop's browser could not be started");
        return false;
    }
    // Reaped aside, so that no zombie is left while the game runs.
    std::thread([pid] {
        int status = 0;
        // Waits for this child alone. The pid is captured by value because the function returns
        // while the thread still waits.
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void setDesktopBrowserOpener(std::function<bool(const std::string&)> opener) {
    browserOpener() = std::move(opener);
}

void installWebPageLoader() {
    // A loader already in place is kept, which makes repeated calls harmless and leaves a
    // replacement alone.
    if (platform::ui::WebView::loader())
        return;
    platform::ui::WebView::setLoader([](const platform::ui::WebRequest& request,
                                        std::function<void(platform::ui::WebPage)> done) {
        net::HttpRequest http;
        http.method = request.method;
        http.url = request.url;
        http.body = request.body;
        http.maxBodyBytes = kMaxPageBytes;
        if (!request.contentType.empty())
            http.setHeader("Content-Type", request.contentType);
        http.setHeader("Accept", "text/html");
        // `done` moves into the callback, so it is still there when the answer arrives after this
        // loader has returned.
        net::HttpClient::shared("pages").send(http, [done = std::move(done)](const net::HttpResponse& response) {
            platform::ui::WebPage page;
            page.ok = response.ok();
            if (page.ok) {
                page.html = response.body;
            } else {
                page.errorDomain = "NSURLErrorDomain";
                // An HTTP status is passed on as it is, so 404 stays 404. Other errors are placed
                // at -1000 and below by their enum value: 3 becomes -1003, which cannot be
                // mistaken for a status.
                page.errorCode = int(response.error == net::HttpError::Status ? response.status
                                                                              : -1000 - int(response.error));
                page.errorMessage = response.message;
            }
            done(std::move(page));
        });
    });
}

} // namespace posting
