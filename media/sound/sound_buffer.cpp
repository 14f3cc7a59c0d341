#include "media/sound/sound_buffer.h"

#include "core/debug.h"
#include "core/file_mgr.h"
#include "media/sound/openal.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_format.h"

namespace sound {

unsigned createOpenALBufferFromWavFile(const std::string& path) {
    using platform::AudioDecodeStatus;
    // The game's own files: opened as such, a FIFO or a device refused rather than waited on.
    platform::DecodedAudio audio = platform::decodeAudioFile(file::FileMgr::openGameFile(path).release(), 2);
    switch (audio.status) {
    case AudioDecodeStatus::Ok:
        break;
    case AudioDecodeStatus::OpenFailed:
        dbg::print("createOpenALBufferFromWavFile: ExtAudioFileOpenURL FAILED, Error = %ld\n", audio.error);
        return 0;
    case AudioDecodeStatus::TooManyChannels:
        dbg::print("createOpenALBufferFromWavFile - channel count is more than 2. Aborting sound load \n");
        return 0;
    case AudioDecodeStatus::OutOfMemory:
        dbg::print("createOpenALBufferFromWavFile FAILED, NOT ENOUGH MEMORY");
        return 0;
    case AudioDecodeStatus::ReadFailed:
        dbg::print("createOpenALBufferFromWavFile FAILED, Error = %ld\n", audio.error);
        return 0;
    case AudioDecodeStatus::BadSampleRate:
    case AudioDecodeStatus::BadChannelCount:
    case AudioDecodeStatus::TooLong:
        // A damaged or hostile file, asked for again each time its buffer is made: logged once.
        platform::logRefusedAudioFile(path, audio.refusal);
        return 0;
    }

    // The name stays 0 when OpenAL cannot make a buffer (no context), so nobody uses a stray name.
    ALuint buffer = makeBuffer();
    if (buffer == 0) {
        dbg::print("createOpenALBufferFromWavFile FAILED, Error = %ld\n",
                   static_cast<long>(AL_INVALID_OPERATION));
        return 0;
    }
    ALenum format = audio.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // Exactly the decoded frames go in: a file shorter than its header says leaves nothing undefined.
    alBufferData(buffer, format, audio.samples.data(), static_cast<ALsizei>(audio.byteCount()),
                 audio.sampleRate);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        dbg::print("createOpenALBufferFromWavFile FAILED, Error = %ld\n", static_cast<long>(error));
        deleteBuffer(buffer);
        return 0;
    }
    return buffer;
}

SoundBuffer::SoundBuffer(const std::string& path) : m_path(path) {
    initOpenAL();
    std::string absolute = file::FileMgr::getAbsolutePath(path);
    if (!absolute.empty()) {
        m_buffer = createOpenALBufferFromWavFile(absolute);
    }
    if (m_buffer == 0) {
        if (absolute.empty()) {
            dbg::print("Sound file was not found: %s", path.c_str());
        } else {
            dbg::print("Error loading sound file: %s", absolute.c_str());
        }
    }
}

SoundBuffer::~SoundBuffer() {
    deleteBuffer(m_buffer);
}

} // namespace sound
