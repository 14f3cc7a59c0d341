#include "online/library/url_opener.h"

#include "platform/log.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace online {

namespace {

std::function<bool(const std::string&)>& testOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// An opener that ends with an error this soon found no browser; one that ends later ran a browser
// until it closed, and what it answers then is no news to the player.
constexpr auto kQuickFailure = std::chrono::seconds(10);

bool spawnOpener(const std::string& url, std::function<void()> failed) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter does not belong on the game's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        platform::log(platform::LogLevel::Warning, "the web browser could not be started (xdg-open missing?)");
        return false;
    }
    // Reaped by a thread of its own: the opener may run as long as it likes.
    const auto started = std::chrono::steady_clock::now();
    std::thread([pid, started, failed = std::move(failed)] {
        int status = 0;
        const bool ended = ::waitpid(pid, &status, 0) == pid;
        const bool quick = std::chrono::steady_clock::now() - started < kQuickFailure;
        if (ended && quick && (!WIFEXITED(status) || WEXITSTATUS(status) != 0) && failed) {
            platform::log(platform::LogLevel::Warning, "the web browser could not be started (xdg-open failed)");
            platform::ui::RunLoop::main().postToMain(failed);
        }
    }).detach();
    return true;
}

} // namespace

bool isOpenableAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048 || url.compare(0, scheme.size(), scheme) != 0)
        return false;
    if (url[scheme.size()] == '/' || url[scheme.size()] == '-')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`';
    });
}

bool openAddress(const std::string& url, std::function<void()> failed) {
    bool opened = false;
    if (!isOpenableAddress(url))
        platform::log(platform::LogLevel::Warning, "an address that is not a plain https address was not opened");
    else if (testOpener())
        opened = testOpener()(url);
    else
        opened = spawnOpener(url, failed);
    if (!opened && failed)
        failed();
    return opened;
}

void setAddressOpenerForTesting(std::function<bool(const std::string&)> opener) {
    testOpener() = std::move(opener);
}

} // namespace online
