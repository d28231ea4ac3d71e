#include "shell/window/frame_stats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "../platform/temp_dir.h"

namespace wf::test {
namespace {

using namespace std::chrono_literals;
using Clock = FrameStats::Clock;

struct Line {
    long frame;
    double at, tick, draw, gap, cpu;
    long faults;
};

std::vector<Line> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, FrameStats::HEADER);
    std::vector<Line> lines;
    Line l{};
    while (in >> l.frame >> l.at >> l.tick >> l.draw >> l.gap >> l.cpu >> l.faults)
        lines.push_back(l);
    return lines;
}

double atMs(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

TEST(FrameStats, WritesEachFramesTickDrawGapAndThreadUsageOnceTheNextFrameStartsOrAtClose) {
    TempDir dir;
    const auto file = dir / "frames.txt";
    const Clock::time_point t0 = Clock::now();
    {
        auto stats = FrameStats::open(file);
        ASSERT_TRUE(stats) << stats.error();
        FrameStats& s = **stats;
        // The window's first draw comes before its frame clock ticks.
        s.drawn(t0, t0 + 4ms);
        s.tickStarted(t0 + 16ms, ThreadUsage{100, 10});
        s.tickEnded(t0 + 19ms);
        s.drawn(t0 + 20ms, t0 + 25ms);
        // A second draw inside one frame (a resize) adds to that frame's draw.
        s.drawn(t0 + 26ms, t0 + 27ms);
        s.tickStarted(t0 + 50ms, ThreadUsage{112.5, 910});
        s.tickEnded(t0 + 52ms);
        EXPECT_EQ(linesOf(readFile(file)).size(), 2u) << "the open frame is not written yet";
    }
    const std::vector<Line> lines = linesOf(readFile(file));
    ASSERT_EQ(lines.size(), 3u);
    const struct {
        double at, tick, draw, gap;
    } want[] = {{atMs(t0), 0, 4, 0}, {atMs(t0 + 16ms), 3, 6, 16}, {atMs(t0 + 50ms), 2, 0, 34}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].frame, static_cast<long>(i));
        EXPECT_NEAR(lines[i].at, want[i].at, 0.01) << i;
        EXPECT_NEAR(lines[i].tick, want[i].tick, 0.01) << i;
        EXPECT_NEAR(lines[i].draw, want[i].draw, 0.01) << i;
        EXPECT_NEAR(lines[i].gap, want[i].gap, 0.01) << i;
    }
    // The thread's use from one frame's start to the next's, the toolkit's work after the draw
    // included; the first and last frames span a real reading and are not checked.
    EXPECT_NEAR(lines[1].cpu, 12.5, 0.01);
    EXPECT_EQ(lines[1].faults, 900);
}

TEST(FrameStats, AFileThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const auto opened = FrameStats::open(dir / "no-such-folder" / "frames.txt");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("no-such-folder"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace wf::test
