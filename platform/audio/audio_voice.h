#pragma once

#include <sndfile.h>
#include <vector>

namespace platform {

class AudioPlayer;

/// The playback state of one AudioPlayer, shared by the player (main thread) and its mixer (audio
/// thread). The file and its format never change; every other field is guarded by the mixer's mutex.
struct AudioVoice {
    AudioVoice(SNDFILE* file, int channels, int sampleRate, long long frames);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    /// Adds up to `frames` stereo frames at `outRate` into out, scaled by the volume; false when the
    /// sound reached its end (the frames after the end are left untouched).
    bool mixInto(float* out, int frames, int outRate);
    /// Reads the first chunk ahead so that the first mix does not wait for the file.
    void prime();
    /// Back to the start with every loop to go again; used when a pass ends.
    void rewind();

    SNDFILE* const file;
    const int channels;
    const int sampleRate;   ///< frames per second of the file
    const long long frames; ///< length of one pass as the file states it

    AudioPlayer* owner = nullptr; ///< null once the player is destroyed
    bool playing = false;
    int numberOfLoops = 0; ///< -1 loops without end; n > 0 plays n more passes after the first
    int loopsLeft = 0;
    float volume = 1.0f;
    long long position = 0; ///< frames of the current pass already heard

private:
    bool readFrame(float frame[2]);
    /// Refills m_chunk from the file, or from the start of the pass when a loop begins; false at the
    /// end of the last pass.
    bool nextChunk();
    /// The next frames of the file into m_chunk; what sf_readf_float returned.
    sf_count_t readChunk();
    /// Counts a loop at the end of a pass; false when no loop is left.
    bool startNextPass();

    std::vector<float> m_chunk;
    std::size_t m_chunk_frames = 0;
    std::size_t m_chunk_pos = 0;
    bool m_read_at_start = true;     ///< the file is at its first frame
    bool m_chunk_from_start = false; ///< m_chunk begins at the pass's first frame
    /// m_chunk holds the whole pass: a short sound loops in memory, not by a seek per pass, which
    /// at a high rate could be several for each mixed frame.
    bool m_chunk_is_whole_pass = false;
    bool m_primed = false; ///< m_cur and m_next hold the two frames around the play position
    float m_cur[2] = {0, 0};
    float m_next[2] = {0, 0};
    bool m_next_is_end = false;
    double m_frac = 0.0; ///< position between m_cur and m_next, in [0, 1)
};

} // namespace platform
