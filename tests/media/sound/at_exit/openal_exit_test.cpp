// How a process with sound ends: OpenAL's device is closed at exit with its sources and buffers
// released, so OpenAL reports nothing left open; and a machine without sound output plays silently
// after one log line instead of filling stderr with the failures of every real backend. Each case
// runs in a child process whose standard error the test reads.

#include "media/sound/openal.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "platform/audio/sound_card.h"
#include "support/sound_file_writer.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// Runs `body` in a child process that then exits normally; answers the child's standard error.
template <class Body> std::string stderrOfChild(Body body) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return "<no pipe>";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        body();
        std::exit(0);
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    return text;
}

/// A looping sound playing on a source, as the game leaves it when the window closes.
void playALoop(const std::string& path) {
    sound::SoundSource* source = sound::SoundMgr::playSound(path, true, false);
    if (source == nullptr || source->getSourceName() == 0 || !source->isPlaying())
        std::fprintf(stderr, "no sound played\n");
}

TEST(OpenALAtExit, TheDeviceIsClosedWithItsSourcesAndBuffersReleased) {
    test::TempDir dir;
    const std::string path = dir.file("loop.wav");
    ASSERT_TRUE(test_sound::writeConstant(path, 1, 22050, 2205, 0.25f));
    const std::string err = stderrOfChild([&] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        playALoop(path);
    });
    EXPECT_EQ(err.find("no sound played"), std::string::npos) << err;
    EXPECT_EQ(err.find("not closed"), std::string::npos) << err;
    EXPECT_EQ(err.find("not deleted"), std::string::npos) << err;

    // Closed by hand: nothing is current, and sound stays off.
    const std::string closed = stderrOfChild([] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        sound::initOpenAL();
        const bool made = sound::makeSource() != 0;
        sound::closeOpenAL();
        if (!made || alcGetCurrentContext() != nullptr || sound::g_alc_device != nullptr ||
            sound::makeSource() != 0)
            std::fprintf(stderr, "still open\n");
    });
    EXPECT_EQ(closed.find("still open"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("not closed"), std::string::npos) << closed;
}

// The device the program opens ahead, while its window is made: the first sound call takes it and makes
// it current; a process that ends before any sound, or that asks for the loopback device instead,
// still closes it.
TEST(OpenALAtExit, ADeviceOpenedAheadIsTheOneUsedAndIsClosedEitherWay) {
    test::TempDir dir;
    const std::string path = dir.file("loop.wav");
    ASSERT_TRUE(test_sound::writeConstant(path, 1, 22050, 2205, 0.25f));
    const std::string taken = stderrOfChild([&] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        sound::openOpenALAhead();
        if (alcGetCurrentContext() != nullptr || sound::g_alc_device != nullptr)
            std::fprintf(stderr, "set up before the first sound call\n");
        playALoop(path);
        if (sound::g_alc_device == nullptr || alcGetCurrentContext() != sound::g_alc_context)
            std::fprintf(stderr, "the device opened ahead is not in use\n");
    });
    const std::string unused = stderrOfChild([] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        sound::openOpenALAhead();
    });
    const std::string loopback = stderrOfChild([] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        sound::openOpenALAhead();
        if (!sound::initOpenALLoopback(22050))
            std::fprintf(stderr, "no loopback device\n");
    });
    for (const std::string& err : {taken, unused, loopback}) {
        EXPECT_EQ(err.find("set up before"), std::string::npos) << err;
        EXPECT_EQ(err.find("no sound played"), std::string::npos) << err;
        EXPECT_EQ(err.find("not in use"), std::string::npos) << err;
        EXPECT_EQ(err.find("no loopback"), std::string::npos) << err;
        EXPECT_EQ(err.find("not closed"), std::string::npos) << err;
    }
}

TEST(OpenALAtExit, WithoutSoundOutputOneLineAndSilence) {
    if (platform::soundOutputAvailable())
        GTEST_SKIP() << "this machine has sound output";
    test::TempDir dir;
    const std::string path = dir.file("loop.wav");
    ASSERT_TRUE(test_sound::writeConstant(path, 1, 22050, 2205, 0.25f));
    const std::string err = stderrOfChild([&] {
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("PULSE_SERVER");
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        playALoop(path);
    });
    EXPECT_NE(err.find("playing without sound"), std::string::npos) << err;
    EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
    EXPECT_EQ(err.find("(EE)"), std::string::npos) << err;
    EXPECT_EQ(err.find("not closed"), std::string::npos) << err;
    int lines = 0;
    for (char c : err)
        lines += c == '\n';
    EXPECT_EQ(lines, 1) << err;
}

} // namespace
