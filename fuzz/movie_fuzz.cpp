// Movie files as the movie player opens them: any bytes as a file, opened for pictures and for sound,
// every picture and sound chunk read to the end (a bounded number of them).
#include "platform/movie_decoder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/zd-movie-fuzz-" + std::to_string(::getpid()) + ".m4v";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    if (auto video = platform::MovieDecoder::open(path, platform::MovieDecoder::Media::Video, error)) {
        platform::MovieFrame frame;
        for (int i = 0; i < 64 && video->readVideoFrame(frame, error) == platform::MovieDecoder::Status::Ok; ++i) {
        }
    }
    if (auto audio = platform::MovieDecoder::open(path, platform::MovieDecoder::Media::Audio, error)) {
        std::vector<float> sound;
        for (int i = 0; i < 64 && audio->readAudio(sound, error) == platform::MovieDecoder::Status::Ok; ++i) {
        }
    }
    return 0;
}
