#include "platform/gl_driver_library.h"

#include "platform/desktop_bus.h"

#include <EGL/egl.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0 &&
           std::strcmp(value, "false") != 0;
}

/// Whether the machine has a GPU render node: then Mesa picks a hardware driver unless told otherwise,
/// and the software renderer is not worth loading.
bool hasRenderNode() {
    DIR* dir = opendir("/dev/dri");
    if (dir == nullptr)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0)
            found = true;
    closedir(dir);
    return found;
}

/// Where Mesa looks for its drivers: the first folder of LIBGL_DRIVERS_PATH, else "dri" beside the
/// EGL library the program runs with.
std::string driverFolder() {
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths != nullptr && paths[0] != '\0') {
        const std::string list(paths);
        return list.substr(0, list.find(':'));
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&eglGetDisplay), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const std::string egl(info.dli_fname);
    const auto slash = egl.rfind('/');
    return slash == std::string::npos ? std::string() : egl.substr(0, slash) + "/dri";
}

std::thread* g_loader = nullptr; // joined at exit, so that the exit never meets a half-loaded library

} // namespace

void loadGLDriverAhead() {
    if (g_loader != nullptr || (!isSet("LIBGL_ALWAYS_SOFTWARE") && hasRenderNode()))
        return;
    const std::string path = driverFolder() + "/swrast_dri.so";
    if (path.front() != '/' || access(path.c_str(), R_OK) != 0)
        return;
    // Connecting to the bus opens the D-Bus library; done before the loader starts (the program has done
    // it already), the video's start opens no library and so never waits for this one.
    connectDesktopBus();
    // Mesa opens its driver with these flags; opened the same way here, its own dlopen finds it as is.
    g_loader = new std::thread([path] { dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL); });
    std::atexit([] {
        if (g_loader->joinable())
            g_loader->join();
    });
}

} // namespace platform
