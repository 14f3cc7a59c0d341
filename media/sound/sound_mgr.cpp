#include "media/sound/sound_mgr.h"

#include "core/debug.h"
#include "core/file_mgr.h"
#include "media/sound/missing_sounds.h"
#include "media/sound/openal.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_source.h"
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <set>
#include <vector>

namespace sound {

std::map<std::string, valuetype> g_name_to_sound_buffer;
std::map<SoundSource*, int> g_sound_sources_ref_count;
std::list<SoundSource*> g_released_sound_sources_pool;
std::list<SoundSource*> g_temporary_sound_sources;

namespace {

// At exit, after OpenAL was closed (its at-exit handler is registered when sound starts, so it runs
// first) and after everything that kept a source or buffer is gone, the manager frees the sources and
// buffers it still holds. Memory only: their OpenAL names were deleted with the device. Defined after
// the manager's containers, so it runs before they are destroyed.
struct FreeAtExit {
    ~FreeAtExit() {
        std::set<SoundSource*> sources(g_released_sound_sources_pool.begin(), g_released_sound_sources_pool.end());
        sources.insert(g_temporary_sound_sources.begin(), g_temporary_sound_sources.end());
        for (const auto& [source, count] : g_sound_sources_ref_count)
            sources.insert(source);
        for (SoundSource* source : sources)
            delete source;
        g_released_sound_sources_pool.clear();
        g_temporary_sound_sources.clear();
        g_sound_sources_ref_count.clear();
        for (auto& [name, entry] : g_name_to_sound_buffer)
            delete entry.buffer;
        g_name_to_sound_buffer.clear();
    }
} g_free_at_exit;

std::string keyForPath(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

valuetype* findEntry(SoundBuffer* buffer) {
    if (!buffer) {
        return nullptr;
    }
    for (auto& [name, entry] : g_name_to_sound_buffer) {
        if (entry.buffer == buffer) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

void SoundMgr::adjustBufferCount(SoundBuffer* buffer, int delta) {
    if (valuetype* entry = findEntry(buffer)) {
        entry->ref_count = std::max(0, entry->ref_count + delta);
    }
}

void SoundMgr::setOpenALSoundEnabled(bool on) {
    initOpenAL();
    alListenerf(AL_GAIN, on ? 1.0f : 0.0f);
}

void SoundMgr::setListenerPosition(const Vector3<float>& position) {
    initOpenAL();
    alListener3f(AL_POSITION, position.x, position.y, position.z);
}

Vector3<float> SoundMgr::listenerPosition() {
    initOpenAL();
    ALfloat x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    return Vector3<float>(x, y, z);
}

void SoundMgr::suspendOpenAL() {
    alcMakeContextCurrent(nullptr);
    if (g_alc_context) {
        alcSuspendContext(g_alc_context);
    }
}

void SoundMgr::resumeOpenAL() {
    if (g_alc_context) {
        alcMakeContextCurrent(g_alc_context);
        alcProcessContext(g_alc_context);
    }
}

SoundSource* SoundMgr::getSoundSource() {
    SoundSource* source = nullptr;
    if (!g_released_sound_sources_pool.empty()) {
        source = g_released_sound_sources_pool.back();
        g_released_sound_sources_pool.pop_back();
        // A source OpenAL once refused gets another chance now that others may have been freed.
        source->ensureSourceName();
    } else {
        source = new SoundSource();
    }
    g_sound_sources_ref_count[source] = 1;
    return source;
}

void SoundMgr::releaseSoundSource(SoundSource* source) {
    auto it = g_sound_sources_ref_count.find(source);
    if (it == g_sound_sources_ref_count.end()) {
        return;
    }
    if (--it->second > 0) {
        return;
    }
    g_sound_sources_ref_count.erase(it);
    source->resetAllParameters();
    g_released_sound_sources_pool.push_front(source);
    // A fire-and-forget source released by its caller must not be released again by `update` once
    // it has been handed to someone else.
    g_temporary_sound_sources.remove(source);
}

SoundBuffer* SoundMgr::getSoundBuffer(const std::string& path) {
    std::string key = keyForPath(path);
    auto it = g_name_to_sound_buffer.find(key);
    if (it != g_name_to_sound_buffer.end()) {
        ++it->second.ref_count;
        return it->second.buffer;
    }
    std::string absolute = file::FileMgr::getAbsolutePath(path);
    if (absolute.empty()) {
        logMissingSound(path);
        return nullptr;
    }
    auto* buffer = new SoundBuffer(absolute);
    g_name_to_sound_buffer[key] = valuetype{buffer, 1};
    return buffer;
}

void SoundMgr::releaseSoundBuffer(SoundBuffer* buffer) {
    adjustBufferCount(buffer, -1);
}

void SoundMgr::preloadSoundBuffers(const std::string& folder, const std::string& pattern) {
    // Full paths: a bare file name would only resolve if it sat in a search directory itself.
    std::vector<std::string> paths;
    file::FileMgr::scanDirWithPattern(paths, folder, pattern, file::ListAs::FullPaths);
    for (const std::string& path : paths) {
        if (SoundBuffer* buffer = getSoundBuffer(path)) {
            buffer->setPreloaded(true);
            releaseSoundBuffer(buffer);
        }
    }
}

SoundSource* SoundMgr::playSound(const std::string& path, bool loops, bool keep) {
    SoundSource* source = getSoundSource();
    if (!source) {
        return nullptr;
    }
    SoundBuffer* buffer = getSoundBuffer(path);
    if (keep && buffer) {
        buffer->setPreloaded(true);
    }
    source->setBuffer(buffer);
    source->setLoops(loops);
    source->play();
    if (buffer) {
        releaseSoundBuffer(buffer);
    }
    g_temporary_sound_sources.push_back(source);
    return source;
}

void SoundMgr::update(double dt) {
    if (g_suspended) {
        return;
    }
    // Finished callbacks of the system players arrive here on the main thread.
    platform::AudioMixer::shared().poll();

    for (auto it = g_temporary_sound_sources.begin(); it != g_temporary_sound_sources.end();) {
        SoundSource* source = *it;
        if (source->isPlaying()) {
            ++it;
            continue;
        }
        it = g_temporary_sound_sources.erase(it);
        releaseSoundSource(source);
    }

    for (auto it = g_name_to_sound_buffer.begin(); it != g_name_to_sound_buffer.end(); ++it) {
        valuetype& entry = it->second;
        if (entry.ref_count == 0 && entry.buffer && !entry.buffer->isPreloaded()) {
            delete entry.buffer;
            g_name_to_sound_buffer.erase(it);
            break;
        }
    }

    updateBackgroundMusicTransition(dt);
}

} // namespace sound
