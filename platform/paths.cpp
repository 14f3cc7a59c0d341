/*
 * Builds the folder paths for reading resources and for saving, from environment variables, the
 * running executable and the user's home. resourceDir and writableDir try one source after
 * another, and an empty string from a helper means "not found, take the next". Nothing is cached,
 * so each call looks at the environment and the file system again. Only writableDir creates
 * folders.
 */
#include "platform/paths.h"

#include "platform/log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string withoutTrailingSlash(std::string path) {
    // Stopping at one character keeps the root: "/" stays "/", while "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

/// mkdir -p; true when the directory exists afterwards.
bool makeDirectories(const std::string& path) {
    if (isDirectory(path)) {
        return true;
    }
    // Starting at 1 skips a leading '/', so "/a/b" tries "/a" and then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string prefix = path.substr(0, pos);
            // EEXIST is tolerated because another process may create the folder between the two
            // calls; if a plain file holds the name, the final isDirectory reports it.
            if (!isDirectory(prefix) && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return isDirectory(path);
}

std::string homeDir() {
    std::string home = envValue("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "";
}

} // namespace

std::string executableDir() {
    char buffer[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return "";
    }
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    // An executable directly under the root gives "/" rather than an empty string, which would
    // mean failure.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

std::string resourceDir() {
    std::string fromEnv = envValue("ZD_DATA_DIR");
    if (!fromEnv.empty()) {
        return withoutTrailingSlash(fromEnv);
    }
    std::string exeDir = executableDir();
    if (!exeDir.empty() && isDirectory(exeDir + "/data")) {
        return exeDir + "/data";
    }
#ifdef ZD_SOURCE_DATA_DIR
    // A build tree: the source tree's data/, even before anything was put there.
    return withoutTrailingSlash(ZD_SOURCE_DATA_DIR);
#else
    return exeDir.empty() ? std::string("data") : exeDir + "/data";
#endif
}

std::string writableDir() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    std::string base = envValue("XDG_DATA_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = homeDir();
        base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    std::string dir = withoutTrailingSlash(base) + "/zandoro2";
    if (!makeDirectories(dir)) {
        log(LogLevel::Error, "Cannot create the writable directory %s: %s", dir.c_str(),
            std::strerror(errno));
    }
    return dir;
}

} // namespace platform
