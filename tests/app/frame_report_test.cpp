// The bench scripts' frame rate while something moves: time that ends in a pass with nothing to draw
// (the screen standing still between two flicks) is left out of it, and nothing else is.

#include "app/frame_report.h"
#include "services/globals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

/// A value of the report's line, "key=value".
double field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size() + 2);
}

std::string printed(FrameReport& report) {
    char buffer[1024] = {};
    std::FILE* f = fmemopen(buffer, sizeof buffer - 1, "w");
    report.print(f);
    std::fclose(f);
    return buffer;
}

TEST(FrameReportTest, FramesShownWhileMovingLeaveOutTheTimeTheScreenStoodStill) {
    const double period = zd2::g_max_framerate;
    struct Pass {
        int frame;  ///< frame periods since the start
        bool drew;
    };
    struct Case {
        const char* what;
        std::vector<Pass> passes;
        double seconds, moving;
    };
    auto run = [](int from, int to, int every = 1) {
        std::vector<Pass> passes;
        for (int f = from; f <= to; f += every)
            passes.push_back({f, true});
        return passes;
    };
    std::vector<Pass> pause = run(0, 20);
    pause.push_back({30, false}); // at rest from 20 to 30: ten periods
    pause.push_back({40, false}); // and on to 40
    for (const Pass& p : run(41, 60))
        pause.push_back(p);
    const Case cases[] = {
        {"moving throughout", run(0, 40), 40 * period, 40 * period},
        {"moving, every other frame overran", run(0, 40, 2), 40 * period, 40 * period},
        {"at rest between two flicks", pause, 60 * period, 40 * period},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReport report(0, 0.0);
        long presents = 0;
        for (const Pass& p : c.passes) {
            presents += p.drew ? 1 : 0;
            report.afterPass(p.frame * period, presents, true);
        }
        const std::string line = printed(report);
        EXPECT_NEAR(field(line, "seconds"), c.seconds, 1e-3) << line;
        EXPECT_NEAR(field(line, "moving_seconds"), c.moving, 1e-3) << line;
        const double shown = double(presents - 1); // the first pass starts the count
        EXPECT_NEAR(field(line, "fps_moving"), shown / c.moving, 0.1) << line;
    }
}

} // namespace
