/*
 * Covers how a text or JSON description turns a plain sheet into an animation: loadMetadata fills
 * the animation fields of m_format and builds the matrices in m_frames. Most tests write a
 * description to a temporary folder, apply it to a fresh 64 x 32 sheet and compare the result with
 * compute_matrix_for_frame. The later tests load in a forked child with limits on memory and time,
 * because the faults they look for are huge allocations and reads that do not return. The last one
 * also exchanges the file behind the name during the loads.
 */
#include "image_fixtures.h"
#include "platform/log.h"
#include "support/name_swapper.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using image::Image;
using namespace imgtest;

// A 64 x 32 PNG-like image (format only) to describe, with the loader's defaults.
Image sheet() {
    Image img;
    // No matrices are set here, so whatever m_frames holds after a load comes from the
    // description.
    img.create(rgbaFormat(64, 32, 4, 4));
    return img;
}

class Metadata : public ::testing::Test {
protected:
    // Starts from a new sheet on each call, so a second description in the same test inherits
    // nothing from the first. EXPECT is used because ASSERT cannot return from a function with a
    // result; after a failed load the image is still handed back.
    Image apply(const std::string& name, const std::string& text) {
        Image img = sheet();
        EXPECT_TRUE(img.loadMetadata(m_dir.write(name, text)));
        return img;
    }
    test::TempDir m_dir;
};

TEST(FrameMatrix, CellsAreCountedFromTheTopLeft) {
    // 8 frames in 3 columns: 3 rows; frame 7 is column 1 of the bottom row.
    const Matrix4<float> m = image::compute_matrix_for_frame(7, {3, 3});
    // The diagonal shrinks the texture to one cell and the last column moves it there. Frame 7 is
    // 7 % 3 = column 1 and 7 / 3 = row 2; y runs upwards, so the bottom row has offset 0 and frame
    // 0, in the top row, has 2/3.
    EXPECT_FLOAT_EQ(m(0, 0), 1.0f / 3);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f / 3);
    EXPECT_FLOAT_EQ(m(0, 3), 1.0f / 3);
    EXPECT_FLOAT_EQ(m(1, 3), 0.0f);
    const Matrix4<float> first = image::compute_matrix_for_frame(0, {3, 3});
    EXPECT_FLOAT_EQ(first(1, 3), 2.0f / 3);
    // A grid without cells gives the identity, as there is nothing to divide by.
    EXPECT_EQ(image::compute_matrix_for_frame(2, {0, 0}), Matrix4<float>::identity());
}

TEST_F(Metadata, TextFormDefaultsAndGrid) {
    Image img = apply("a.metadata.txt", "anim_framecount 8\n");
    EXPECT_EQ(img.m_format.m_frame_count, 8);
    EXPECT_FLOAT_EQ(img.m_format.m_frame_speed, 1.0f);
    // The text form starts from its own defaults, so loops is off here although the loader's value
    // is on. The JSON form keeps the loader's value for a key that is not given.
    EXPECT_FALSE(img.m_format.m_loops);
    EXPECT_TRUE(img.m_format.m_smooth);
    EXPECT_FLOAT_EQ(img.m_format.m_delay_between_loops, 0.0f);
    // Without a column count the frames form a single row: 64 / 8 = 8 wide and the full 32 high.
    EXPECT_EQ(img.m_format.m_frame_size, Vector2<int>(8, 32));
    ASSERT_EQ(img.m_frames.size(), 8u);
    EXPECT_EQ(img.m_frames[7], image::compute_matrix_for_frame(7, {8, 1}));

    img = apply("b.metadata.txt", "anim_framecount 8\nanim_size_columns 3\n\n   \nanim_framespeed 12.5\n"
                                  "anim_loops 1\nanim_smooth 0\nanim_delay_between_loops 0.75\n");
    // Eight frames in 3 columns need 3 rows, and the cell size is truncated: 64 / 3 = 21 and 32 /
    // 3 = 10.
    EXPECT_EQ(img.m_format.m_frame_size, Vector2<int>(21, 10));
    EXPECT_FLOAT_EQ(img.m_format.m_frame_speed, 12.5f);
    EXPECT_TRUE(img.m_format.m_loops);
    EXPECT_FALSE(img.m_format.m_smooth);
    EXPECT_FLOAT_EQ(img.m_format.m_delay_between_loops, 0.75f);
    EXPECT_EQ(img.m_frames[7], image::compute_matrix_for_frame(7, {3, 3}));
}

TEST_F(Metadata, TextFormLimitsAndBadWords) {
    // Values out of range are moved to the nearest allowed one: a frame count or column count of 0
    // becomes 1, and a size of -5 becomes 0. With one column, 4 frames give the grid 1 x 4. A
    // count that is no number leaves the default of 1.
    struct Case {
        const char* text;
        int frames;
        // The frame shown by each matrix. Indices are clamped to the frame count, so 9 of 4 frames
        // becomes 3 and -1 becomes 0, and a word that is no number is left out. Numbers follow the
        // C prefixes: 0x10 is 16 and 010 is 8.
        std::vector<int> order;
        Vector2<int> size;
        Vector2<int> grid;
    } cases[] = {
        {"anim_framecount 0\n", 1, {0}, {0, 0}, {1, 1}},
        {"anim_framecount 4\nanim_size_columns 0\n", 4, {0, 1, 2, 3}, {0, 0}, {1, 4}},
        {"size -5 7\n", 1, {0}, {0, 7}, {1, 1}},
        {"anim_framecount 4\nanim_order 0 0 3 9\n", 4, {0, 0, 3, 3}, {0, 0}, {4, 1}},
        {"anim_framecount 4\nanim_order 0 x 2\n", 4, {0, 2}, {0, 0}, {4, 1}},
        {"anim_framecount 0x10\nanim_order 010 -1\n", 16, {8, 0}, {0, 0}, {16, 1}},
        {"anim_framecount many\n", 1, {0}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        Image img = apply("c.metadata.txt", c.text);
        EXPECT_EQ(img.m_format.m_frame_count, c.frames) << c.text;
        EXPECT_EQ(img.m_format.m_size, c.size) << c.text;
        // The order list decides the number of matrices, which may differ from the frame count.
        // ASSERT stops here because the loop below would index past the end.
        ASSERT_EQ(img.m_frames.size(), c.order.size()) << c.text;
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(img.m_frames[i], image::compute_matrix_for_frame(c.order[i], c.grid)) << c.text;
    }
}

TEST_F(Metadata, TextFormReportsUnknownKeysAndMissingFiles) {
    platform::LogCapture log;
    Image img = apply("d.metadata.txt", "anim_bogus 3\nanim_framecount 2\n");
    // The unknown key is logged and skipped, and the line after it still counts.
    EXPECT_EQ(img.m_format.m_frame_count, 2);
    EXPECT_EQ(log.count("Unrecognised parameter name: anim_bogus"), 1);
    Image other = sheet();
    EXPECT_FALSE(other.loadMetadata(m_dir.path() + "/none.metadata.txt"));
    EXPECT_FALSE(other.loadMetadata(m_dir.path() + "/none.metadata.json"));
    EXPECT_EQ(other.m_format.m_frame_count, 1);
}

TEST_F(Metadata, JsonFormGridSizesAndLoaderValues) {
    Image img =
        apply("e.metadata.json",
              R"({"anim_framecount": 4, "anim_size_columns": 2, "size": [64, 32], "anim_framespeed": 12})");
    // Four frames in 2 columns make 2 rows, so a cell is 64 / 2 by 32 / 2.
    EXPECT_EQ(img.m_format.m_frame_size, Vector2<int>(32, 16));
    EXPECT_EQ(img.m_frames.size(), 4u);
    EXPECT_FLOAT_EQ(img.m_format.m_frame_speed, 12.0f);
    EXPECT_TRUE(img.m_format.m_loops); // not given: the loader's value stays

    img = apply("f.metadata.json", R"({"size": [0, 32], "anim_framespeed": 12.0})");
    EXPECT_EQ(img.m_format.m_size, Vector2<int>(0, 32));
    EXPECT_FLOAT_EQ(img.m_format.m_frame_speed, 12.0f);

    img = apply("g.metadata.json", R"({"anim_framecount": 0, "anim_order": [5, 1]})");
    EXPECT_EQ(img.m_format.m_frame_count, 1);
    EXPECT_EQ(img.m_format.m_frame_size, Vector2<int>(64, 32));
    // The frame count is raised from 0 to 1, yet the order list still gives one matrix for each of
    // its two entries.
    EXPECT_EQ(img.m_frames.size(), 2u);
}

TEST_F(Metadata, JsonFormValueKinds) {
    platform::LogCapture log;
    Image img = apply("h.metadata.json", R"({"anim_loops": 1, "anim_smooth": false,
                                             "anim_delay_between_loops": true, "anim_framecount": "3"})");
    // Loops was already on in the sheet, so this alone does not show that the number 1 was
    // refused; the log count below does. For the delay, in contrast, true is taken as 1.
    EXPECT_TRUE(img.m_format.m_loops);
    EXPECT_FALSE(img.m_format.m_smooth);
    EXPECT_FLOAT_EQ(img.m_format.m_delay_between_loops, 1.0f);
    EXPECT_EQ(img.m_format.m_frame_count, 1);
    EXPECT_EQ(log.count("Bad data for anim_loops"), 1);
    EXPECT_EQ(log.count("Bad data for anim_framecount"), 1);

    img = apply("i.metadata.json", R"({"anim_delay_between_loops": 2.5, "other": {"anim_loops": 3}})");
    EXPECT_FLOAT_EQ(img.m_format.m_delay_between_loops, 2.5f);

    // A syntax error keeps what came before it.
    img = apply("j.metadata.json", R"({"anim_framecount": 3, "anim_framespeed": )");
    EXPECT_EQ(img.m_format.m_frame_count, 3);
    // The matrices are built even after the syntax error, from the count read before it, and the
    // load still reports success.
    EXPECT_EQ(img.m_frames.size(), 3u);
}

// Runs `body` in a child process with at most `bytes` of address space and ten seconds; answers
// whether it finished and returned true.
template <class F> bool withinMemory(rlim_t bytes, F body) {
    // The limits are set in a child because they hold for a whole process and would stay in force
    // for the tests that follow.
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // AddressSanitizer reserves terabytes of address space: there its own allocator limit serves.
#if !defined(__SANITIZE_ADDRESS__)
        rlimit memory{bytes, bytes};
        setrlimit(RLIMIT_AS, &memory);
#else
        (void)bytes;
#endif
        // The alarm's default action kills the child, so a load that blocks ends as a failure
        // instead of hanging the run. _exit skips exit handlers and the stdio buffers copied from
        // the parent, which would otherwise be written twice.
        alarm(10);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal counts as false. A failed EXPECT inside body would be recorded in the
    // child and lost with it, so bodies answer through their return value.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A description is file input: a frame count no sheet can hold, or an endless frame order, is cut to
// what the 64 x 32 sheet can hold (one pixel per frame at the most) before anything is allocated.
TEST_F(Metadata, FrameCountsAreCappedBeforeAllocation) {
    std::string longOrder = "{\"anim_framecount\": 4, \"anim_order\": [";
    for (int i = 0; i < 3 * image::kMaxAnimationFrames; ++i)
        longOrder += "1,";
    longOrder += "2]}";
    // The pair 2049 and 2048 sits on both sides of the sheet's limit of 64 * 32. 1e300 does not
    // fit an int and has to be bounded before it is converted. The long order keeps its 4 frames
    // while its list is cut to kMaxAnimationFrames, so frames and matrices are given apart.
    const struct {
        const char* name;
        std::string text;
        int frames;
        std::size_t matrices;
    } cases[] = {
        {"a.metadata.txt", "anim_framecount 2147483647\n", 64 * 32, 64 * 32},
        {"b.metadata.txt", "anim_framecount 0x7fffffff\nanim_size_columns 1\n", 64 * 32, 64 * 32},
        {"c.metadata.json", "{\"anim_framecount\": 1e300, \"anim_size_columns\": 3}", 64 * 32, 64 * 32},
        {"d.metadata.json", "{\"anim_framecount\": 2049}", 64 * 32, 64 * 32},
        {"e.metadata.json", "{\"anim_framecount\": 2048}", 2048, 2048},
        {"f.metadata.json", longOrder, 4, std::size_t(image::kMaxAnimationFrames)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.write(c.name, c.text);
        // One GiB is ample for the capped result, whereas 2147483647 matrices of 16 floats would
        // take about 128 GiB.
        EXPECT_TRUE(withinMemory(1u << 30, [&] {
            Image img = sheet();
            return img.loadMetadata(path) && img.m_format.m_frame_count == c.frames &&
                   img.m_frames.size() == c.matrices;
        }));
    }
    Image big;
    // Pixels alone would allow 1024 * 1024 = 1048576 frames here, so the fixed constant is what
    // limits the count.
    big.create(rgbaFormat(1024, 1024, 4, 4));
    ASSERT_TRUE(big.loadMetadata(m_dir.write("g.metadata.txt", "anim_framecount 99999999\n")));
    EXPECT_EQ(big.m_format.m_frame_count, image::kMaxAnimationFrames) << "a big sheet has a cap of its own";
}

TEST_F(Metadata, ADescriptionThatIsNoRegularFileIsNotRead) {
    const std::string fifo = m_dir.file("f.metadata.txt");
    // Opening a FIFO to read normally waits for a writer, and none exists here. The link below
    // leads to a device without an end, so the check has to look at what the name resolves to.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string json = m_dir.file("z.metadata.json");
    ASSERT_EQ(symlink("/dev/zero", json.c_str()), 0);
    EXPECT_TRUE(withinMemory(1u << 30, [&] {
        Image img = sheet();
        return !img.loadMetadata(fifo) && !img.loadMetadata(json) && img.m_frames.empty();
    })) << "neither blocks nor fills the memory";
}

// A description is checked (a regular file of at most kMaxMetadataBytes) and read through the same open:
// a FIFO or an oversized description put in its place by name while descriptions are loaded is never
// read, and never waited on. The name is swapped back and forth all along, so that code that checks one
// file and then opens the name again is shown the other file between the two.
TEST_F(Metadata, ADescriptionSwappedAfterItsCheckIsNeverRead) {
    // One byte over the limit, padded with spaces so that the text stays a valid description. Its
    // count of 7 would show that it had been read.
    const auto oversized = [](std::string text) {
        text.resize(std::size_t(image::kMaxMetadataBytes) + 1, ' ');
        return text;
    };
    const struct {
        std::string name;
        const char* description;
        std::string other; ///< put in its place; none: a FIFO
    } cases[] = {
        {"a.metadata.txt", "anim_framecount 3\n", ""},
        {"b.metadata.txt", "anim_framecount 3\n", oversized("anim_framecount 7\n")},
        {"c.metadata.json", "{\"anim_framecount\": 3}", ""},
        {"d.metadata.json", "{\"anim_framecount\": 3}", oversized("{\"anim_framecount\": 7}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.write(c.name, c.description);
        const std::string other =
            c.other.empty() ? m_dir.file(c.name + ".fifo") : m_dir.write(c.name + ".big", c.other);
        if (c.other.empty()) {
            ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
        }
        EXPECT_TRUE(withinMemory(1u << 30, [&] {
            platform::LogCapture quiet;
            test::NameSwapper swapper(path, other);
            // Runs until there have been at least 2000 loads and 2000 exchanges, so that neither
            // side can finish before the other has had its turns.
            for (int i = 0; i < 2000 || swapper.exchanges() < 2000; ++i) {
                Image img = sheet();
                // A refused load is fine, since the other file may have been in place at that
                // moment; a successful one must show the 3 of the real description. If the swapper
                // stops working the test fails, as it would otherwise prove nothing or wait for
                // exchanges that do not come.
                if ((img.loadMetadata(path) && img.m_format.m_frame_count != 3) || !swapper.working())
                    return false;
            }
            return true;
        })) << "blocked, or read what was put in its place";
    }
}

} // namespace
