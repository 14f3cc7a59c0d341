#pragma once

#include <string>

namespace sound {

/// One decoded sound file held in an OpenAL buffer. Made and counted by `SoundMgr::getSoundBuffer`;
/// never destroyed while a holder counts on it.
class SoundBuffer {
public:
    /// Resolves the path through the file manager and decodes it; the buffer exists (with OpenAL
    /// name 0, playing silence) also when that fails.
    explicit SoundBuffer(const std::string& path);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const std::string& getPath() const { return m_path; }
    /// The OpenAL buffer name; 0 when decoding failed.
    unsigned getBufferName() const { return m_buffer; }
    /// A preloaded buffer is never freed.
    bool isPreloaded() const { return m_preloaded; }
    void setPreloaded(bool preloaded) { m_preloaded = preloaded; }

private:
    std::string m_path; ///< the path it was asked for
    unsigned m_buffer = 0;
    bool m_preloaded = false;
};

/// Decodes the file at an absolute path, a file of the game's own (`file::FileMgr::openGameFile`), to
/// 16-bit PCM (mono or stereo) into a new OpenAL buffer; returns its name, or 0 (with a printed reason)
/// on any failure.
unsigned createOpenALBufferFromWavFile(const std::string& path);

} // namespace sound
