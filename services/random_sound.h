#pragma once
// Random sound playback: one file picked at random among a folder's matches of a pattern, played with
// a given probability, and the choice of a source for a new sound among a small fixed set. Main
// thread only.

#include <map>
#include <string>
#include <vector>

namespace sound {
class SoundSource;
}

namespace zd2 {

/// Folder + '/' + pattern -> the full paths of the matching files found under every search path. Filled
/// once per key on first use, also when nothing matched, and kept for the whole run.
extern std::map<std::string, std::vector<std::string>> g_pattern_to_fnames;

/// With the probability (1 always; otherwise when a draw in [0, 1) is below it), plays once, without
/// looping and with its buffer kept, one file chosen uniformly among the folder's files matching the
/// shell pattern (such as "snd", "spring_*"). Returns the playing source, owned by the sound manager,
/// whose volume and position the caller may set; null when nothing was started.
sound::SoundSource* playSoundWithProbability(const char* folder, const char* pattern, float probability);

/// The first source that is not playing (idle = true), else the first of the playing sources with the
/// lowest gain (idle = false); null for a count of 0 or less. Null entries are passed over.
sound::SoundSource* getIdleOrMostSilentSource(sound::SoundSource** sources, int count, bool& idle);

} // namespace zd2
