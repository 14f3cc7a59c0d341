#include "platform/ffmpeg_library.h"

#include "platform/log.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace platform {

namespace {

#define ZD_STRING(x) #x
#define ZD_SONAME(lib, major) "lib" lib ".so." ZD_STRING(major)

/// The libraries as opened, with their functions; closing them lets the loader unmap them and the
/// libraries they brought (those the process did not load otherwise).
struct Opened {
    FfmpegLibrary functions;
    void* handles[5] = {};

    ~Opened();
    bool open();
};

std::mutex g_mutex;
std::weak_ptr<const FfmpegLibrary> g_held; ///< under g_mutex
std::atomic<const FfmpegLibrary*> g_loaded{nullptr};

Opened::~Opened() {
    // A hold taken while this one went may have loaded them again: its functions stay the ones shown.
    const FfmpegLibrary* mine = &functions;
    g_loaded.compare_exchange_strong(mine, nullptr);
    for (int i = 4; i >= 0; --i) {
        if (handles[i] != nullptr)
            dlclose(handles[i]);
    }
}

bool Opened::open() {
    // The versions the headers describe: another major version has another interface.
    const char* const names[] = {
        ZD_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), ZD_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        ZD_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), ZD_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        ZD_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    for (int i = 0; i < 5; ++i) {
        handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            log(LogLevel::Error, "movie: cannot load %s: %s", names[i], dlerror());
            return false;
        }
    }
    bool complete = true;
    auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name))
                return symbol;
        log(LogLevel::Error, "movie: FFmpeg lacks %s", name);
        complete = false;
        return nullptr;
    };
#define ZD_FFMPEG_LOAD(name) functions.name = reinterpret_cast<decltype(functions.name)>(find(#name));
    ZD_FFMPEG_FUNCTIONS(ZD_FFMPEG_LOAD)
#undef ZD_FFMPEG_LOAD
    return complete;
}

} // namespace

std::shared_ptr<const FfmpegLibrary> FfmpegLibrary::hold() {
    std::lock_guard lock(g_mutex);
    if (auto held = g_held.lock())
        return held;
    auto opened = std::make_shared<Opened>();
    if (!opened->open())
        return nullptr;
    std::shared_ptr<const FfmpegLibrary> held(opened, &opened->functions);
    g_held = held;
    g_loaded = held.get();
    return held;
}

const FfmpegLibrary* FfmpegLibrary::loaded() {
    return g_loaded;
}

} // namespace platform
