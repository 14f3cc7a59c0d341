#include "media/sound/openal.h"

#include "core/debug.h"

#include <AL/alext.h>

namespace sound {

bool openal_intialized = false;
ALCdevice* g_alc_device = nullptr;
ALCcontext* g_alc_context = nullptr;

namespace {

bool g_loopback = false;
LPALCRENDERSAMPLESSOFT g_render_samples = nullptr;

void finishSetUp() {
    openal_intialized = true;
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
    g_alc_device = alcOpenDevice(nullptr);
    g_alc_context = g_alc_device ? alcCreateContext(g_alc_device, nullptr) : nullptr;
    finishSetUp();
}

bool initOpenALLoopback(int sampleRate) {
    if (openal_intialized) {
        return g_loopback;
    }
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

void checkOpenALError(const char* call, const char* file, int line) {
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        const ALchar* text = alGetString(error);
        dbg::print("OpenAL error %s (0x%x) in %s at %s:%d", text ? text : "?", error, call, file, line);
    }
}

} // namespace sound
