#include "platform/ffmpeg_library.h"

#include "platform/log.h"

#include <dlfcn.h>
#include <string>

namespace platform {

namespace {

#define ZD_STRING(x) #x
#define ZD_SONAME(lib, major) "lib" lib ".so." ZD_STRING(major)

bool load(FfmpegLibrary& f) {
    // The versions the headers describe: another major version has another interface.
    const char* const names[] = {
        ZD_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), ZD_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
        ZD_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), ZD_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
        ZD_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    void* handles[5] = {};
    for (int i = 0; i < 5; ++i) {
        // Kept loaded for the rest of the process: the movie's threads may still run at exit.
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
#define ZD_FFMPEG_LOAD(name) f.name = reinterpret_cast<decltype(f.name)>(find(#name));
    ZD_FFMPEG_FUNCTIONS(ZD_FFMPEG_LOAD)
#undef ZD_FFMPEG_LOAD
    return complete;
}

} // namespace

const FfmpegLibrary* FfmpegLibrary::get() {
    static const FfmpegLibrary* loaded = [] {
        static FfmpegLibrary f;
        return load(f) ? &f : nullptr;
    }();
    return loaded;
}

} // namespace platform
