#include "quiet_for_fork.h" // beside this file; tests include it as "support/quiet_for_fork.h"

#include "platform/audio/audio_mixer.h"
#include "platform/pending_writes.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <gtest/gtest.h>

namespace test {

namespace {

/// Generous: the writes still pending are small, but a busy machine's disk can be slow.
constexpr double kWriterSeconds = 120.0;

template <class F> F alcFunction(ALCdevice* device, const char* name) {
    return reinterpret_cast<F>(alcGetProcAddress(device, name));
}

/// Scopes alive: only the outermost one quiets the process and wakes it again.
int g_depth = 0;

} // namespace

QuietForFork::QuietForFork() {
    if (g_depth++ > 0)
        return;
    if (!platform::pending_writes::waitUntilIdle(kWriterSeconds))
        ADD_FAILURE() << "the file writer was still writing after " << kWriterSeconds << " s";

    if (ALCcontext* context = alcGetCurrentContext()) {
        ALCdevice* device = alcGetContextsDevice(context);
        // A loopback device has no mixing thread, and pausing one fails (which is then not undone).
        if (device != nullptr && alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            alcGetError(device);
            alcFunction<LPALCDEVICEPAUSESOFT>(device, "alcDevicePauseSOFT")(device);
            if (alcGetError(device) == ALC_NO_ERROR)
                m_paused_device = device;
        }
    }

    platform::AudioMixer& mixer = platform::AudioMixer::shared();
    if (mixer.output() == platform::AudioMixer::Output::Device) {
        mixer.setOutput(platform::AudioMixer::Output::Manual); // closes the device, joining its thread
        m_mixer_on_device = true;
    }

    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_GLContext context = SDL_GL_GetCurrentContext()) {
            m_gl_window = SDL_GL_GetCurrentWindow();
            m_gl_context = context;
            SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_gl_window), nullptr);
        }
    }
}

QuietForFork::~QuietForFork() {
    if (--g_depth > 0)
        return;
    if (m_gl_context != nullptr)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_gl_window), static_cast<SDL_GLContext>(m_gl_context));
    if (m_mixer_on_device)
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Device);
    if (m_paused_device != nullptr) {
        auto* device = static_cast<ALCdevice*>(m_paused_device);
        alcFunction<LPALCDEVICERESUMESOFT>(device, "alcDeviceResumeSOFT")(device);
    }
}

} // namespace test
