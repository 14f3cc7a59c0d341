#include "media/sound/openal.h"

#include "core/debug.h"
#include "platform/audio/sound_card.h"
#include "platform/log.h"

#include <AL/alext.h>
#include <cstdlib>
#include <set>
#include <thread>

namespace sound {

bool openal_intialized = false;
ALCdevice* g_alc_device = nullptr;
ALCcontext* g_alc_context = nullptr;

namespace {

bool g_loopback = false;
bool g_closed = false;
LPALCRENDERSAMPLESSOFT g_render_samples = nullptr;

std::set<ALuint>& liveSources() {
    static std::set<ALuint>* sources = new std::set<ALuint>; // outlives every static destructor
    return *sources;
}

std::set<ALuint>& liveBuffers() {
    static std::set<ALuint>* buffers = new std::set<ALuint>;
    return *buffers;
}

// The device and context opened ahead on a worker, while that worker runs or until they are taken.
struct OpenedAhead {
    std::thread worker;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};
OpenedAhead* g_ahead = nullptr; // never deleted: a joinable thread must not meet a static destructor

/// Without sound output and with no backend chosen, the silent one: asked on the caller's thread, which
/// is the one that may change the environment.
void chooseBackend() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if ((drivers == nullptr || *drivers == '\0') && !platform::soundOutputAvailable()) {
        platform::log(platform::LogLevel::Warning, "No sound output on this machine: playing without sound");
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
}

/// Waits for the device opened ahead and hands it over; false when nothing was opened ahead.
bool takeOpenedAhead(ALCdevice*& device, ALCcontext*& context) {
    if (g_ahead == nullptr || !g_ahead->worker.joinable())
        return false;
    g_ahead->worker.join();
    device = g_ahead->device;
    context = g_ahead->context;
    g_ahead->device = nullptr;
    g_ahead->context = nullptr;
    return true;
}

void closeDevice(ALCdevice* device, ALCcontext* context) {
    if (context != nullptr)
        alcDestroyContext(context);
    if (device != nullptr)
        alcCloseDevice(device);
}

void finishSetUp() {
    openal_intialized = true;
    // Registered after the statics made so far, so it runs before their destructors.
    std::atexit(&closeOpenAL);
    if (g_alc_device && g_alc_context && alcMakeContextCurrent(g_alc_context)) {
        dbg::print("OpenAL initialized successfully");
    } else {
        dbg::print("error initializing OpenAL");
    }
}

} // namespace

void initOpenAL() {
    if (openal_intialized) {
        return;
    }
    if (!takeOpenedAhead(g_alc_device, g_alc_context)) {
        chooseBackend();
        g_alc_device = alcOpenDevice(nullptr);
        g_alc_context = g_alc_device ? alcCreateContext(g_alc_device, nullptr) : nullptr;
    }
    finishSetUp();
}

void openOpenALAhead() {
    if (openal_intialized || g_ahead != nullptr)
        return;
    chooseBackend();
    g_ahead = new OpenedAhead;
    g_ahead->worker = std::thread([ahead = g_ahead] {
        ahead->device = alcOpenDevice(nullptr);
        ahead->context = ahead->device ? alcCreateContext(ahead->device, nullptr) : nullptr;
    });
    // A program that ends before its first sound call still closes what was opened for it.
    std::atexit([] {
        ALCdevice* device = nullptr;
        ALCcontext* context = nullptr;
        if (takeOpenedAhead(device, context))
            closeDevice(device, context);
    });
}

bool initOpenALLoopback(int sampleRate) {
    if (openal_intialized) {
        return g_loopback;
    }
    // A device opened ahead is not the loopback one the caller asks for.
    ALCdevice* ahead_device = nullptr;
    ALCcontext* ahead_context = nullptr;
    if (takeOpenedAhead(ahead_device, ahead_context))
        closeDevice(ahead_device, ahead_context);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return false;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    g_render_samples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !g_render_samples) {
        return false;
    }
    g_alc_device = openLoopback(nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    g_alc_context = g_alc_device ? alcCreateContext(g_alc_device, attributes) : nullptr;
    g_loopback = g_alc_context != nullptr;
    finishSetUp();
    return g_loopback;
}

bool renderOpenALLoopback(std::int16_t* out, int frames) {
    if (!g_loopback) {
        return false;
    }
    g_render_samples(g_alc_device, out, frames);
    return true;
}

ALuint makeSource() {
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    liveSources().insert(source);
    return source;
}

ALuint makeBuffer() {
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    liveBuffers().insert(buffer);
    return buffer;
}

void deleteBuffer(ALuint buffer) {
    // After the close every name is gone already (and the list of them may be, too: at exit).
    if (buffer == 0 || g_closed || liveBuffers().erase(buffer) == 0)
        return;
    alDeleteBuffers(1, &buffer);
}

void closeOpenAL() {
    if (g_closed || !openal_intialized)
        return;
    g_closed = true;
    if (g_alc_context != nullptr && alcMakeContextCurrent(g_alc_context)) {
        for (ALuint source : liveSources()) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        for (ALuint buffer : liveBuffers())
            alDeleteBuffers(1, &buffer);
    }
    liveSources().clear();
    liveBuffers().clear();
    alcMakeContextCurrent(nullptr);
    closeDevice(g_alc_device, g_alc_context);
    g_alc_context = nullptr;
    g_alc_device = nullptr;
    g_loopback = false;
}

} // namespace sound
