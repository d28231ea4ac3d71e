// The program where the user sees it: the real `wrenfold` in a 1280 x 720 window under Xvfb,
// against the stand-in serving a catalogue of 100, 1,000 and 10,000 readers whose covers and
// catalogue an earlier run left on disk (a cached start). Each pair runs the program once and the
// bare GTK 4 window once (bench/anchors), one after the other, and gives:
// - process start to the first drawn frame, against the bare window's;
// - the longest frame (engine tick plus draw) from the first drawn frame until a second after the
//   web view is warm, the frame that receives the server's catalogue, the splash's end and the
//   warm-up among them, against the 16.7 ms budget of a 60 Hz frame;
// - the longest gap between those frames, which holds whatever else the main thread and the
//   toolkit did, against the bare window's longest gap over a run as long;
// - the proportional set size of the program and every process it started, with the grid made and
//   again once the web view is warm, against the bare window's.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cached_start.h"
#include "paired.h"
#include "window_runs.h"

namespace fs = std::filesystem;
using wf::bench::ChildProcess;
using wf::bench::Display;
using wf::bench::Frame;
using wf::bench::FRAME_BUDGET;
using wf::bench::framesOf;
using wf::bench::toFirstFrame;
using wf::bench::treePss;

namespace {

constexpr int LEVELS = 10;
constexpr int PAIRS = 5;
using wf::bench::SIZE;
// Past the warm-up: the grid at rest, as the user first sees it.
constexpr double AFTER_WARM_UP_SECONDS = 1;

struct Run {
    double firstFrameMs = 0;
    // From the first drawn frame on.
    double longestFrameMs = 0, longestGapMs = 0, spanMs = 0;
    long pss = 0;
    // The program only: once its web view is warm.
    long warmPss = 0;
    bool ok = false;
};

// The frames after the first drawn one, which counts to the start: the ones a user sees.
void measureAfterFirstDrawn(const std::vector<Frame>& frames, Run& r) {
    bool drawnYet = false;
    double firstMs = 0;
    for (const Frame& f : frames) {
        if (drawnYet) {
            r.longestFrameMs = std::max(r.longestFrameMs, f.tick + f.draw);
            r.longestGapMs = std::max(r.longestGapMs, f.gap);
            r.spanMs = f.at - firstMs;
        } else if (f.draw > 0) {
            drawnYet = true;
            firstMs = f.at;
        }
    }
}

Run runProgram(const fs::path& dir, const Display& display, const fs::path& settings) {
    const fs::path script = dir / "run.txt";
    std::ofstream(script) << "wait-log \"webview warmed up\" 60\nwait " << AFTER_WARM_UP_SECONDS
                          << "\nquit\n";
    const fs::path log = dir / "app.log", stats = dir / "frames.txt";
    fs::remove(log);
    fs::remove(stats);
    ChildProcess app(
        dir / "app.out",
        {wf::bench::program(), "--config", settings.string(), "--data-dir", (dir / "data").string(), "--size",
         SIZE, "--log", log.string(), "--frame-stats", stats.string(), "--script", script.string()},
        {display.env});
    Run r;
    // Half a second into the grid: its first page of covers decoded and drawn.
    auto pssHalfASecondAfter = [&](const std::string& line) -> long {
        if (!wf::bench::waitUntil([&] { return wf::bench::readText(log).find(line) != std::string::npos; },
                                  90))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return treePss(app.pid());
    };
    r.pss = pssHalfASecondAfter("showMenuItems: Level 0");
    r.warmPss = pssHalfASecondAfter("webview warmed up");
    if (!app.waitForExit(120) || app.status != 0) {
        std::fprintf(stderr, "window bench: the program did not end well (status %d), see %s\n", app.status,
                     log.c_str());
        return r;
    }
    const std::vector<Frame> frames = framesOf(stats);
    r.firstFrameMs = toFirstFrame(frames, app.started);
    measureAfterFirstDrawn(frames, r);
    r.ok = r.firstFrameMs > 0 && r.pss > 0 && r.warmPss > 0 && r.longestGapMs > 0;
    return r;
}

// The bare window, drawing for `seconds` after its first frame.
Run runBareWindow(const fs::path& dir, const Display& display, double seconds) {
    const fs::path stats = dir / "anchor-frames.txt";
    // The wait below reads this file: the last run's must not answer it.
    fs::remove(stats);
    ChildProcess anchor(dir / "anchor.out",
                        {WF_BINARY_DIR "/bench/bare_gtk_window", "--size", SIZE, "--frame-stats",
                         stats.string(), "--seconds", std::to_string(seconds)},
                        {display.env});
    Run r;
    if (wf::bench::waitUntil([&] { return framesOf(stats).size() >= 30; }, 30))
        r.pss = treePss(anchor.pid());
    if (!anchor.waitForExit(30) || anchor.status != 0) {
        std::fprintf(stderr, "window bench: the bare window did not end well (status %d): %s\n",
                     anchor.status, wf::bench::readText(dir / "anchor.out").c_str());
        return r;
    }
    const std::vector<Frame> frames = framesOf(stats);
    r.firstFrameMs = toFirstFrame(frames, anchor.started);
    measureAfterFirstDrawn(frames, r);
    r.ok = r.firstFrameMs > 0 && r.pss > 0 && r.longestGapMs > 0;
    return r;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-window-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    Display display(root);
    if (display.env.empty()) {
        std::fprintf(stderr, "window bench: Xvfb did not start\n");
        return 1;
    }
    const std::vector<fs::path> covers = wf::bench::unpackSampleCovers(root / "sample-covers");
    if (covers.empty())
        return 1;
    int status = 0;
    for (const int readers : {100, 1000, 10000}) {
        const fs::path dir = root / std::to_string(readers);
        const std::string catalogue = wf::bench::catalogueText(covers, LEVELS, readers / LEVELS);
        fs::create_directories(dir / "bucket");
        std::ofstream(dir / "bucket" / "Manifest.json") << catalogue;
        ChildProcess cloud = wf::bench::standIn(dir, dir / "bucket");
        const std::string url = cloud.firstLine(20);
        if (url.empty()) {
            std::fprintf(stderr, "window bench: the stand-in did not start\n");
            return 1;
        }
        std::ofstream(dir / "wrenfold.json") << wf::bench::settingsFor(url);

        std::vector<double> start, longest, gap, memory, warmMemory;
        // The first pair is not counted: on it, a program just built and the libraries it loads
        // come from the disk rather than the page cache, on one side more than on the other.
        for (int i = -1; i < PAIRS; ++i) {
            fs::remove_all(dir / "data");
            wf::bench::prepareCachedStart(dir / "data", covers, catalogue, readers);
            const Run app = runProgram(dir, display, dir / "wrenfold.json");
            // As long as the program drew, so that each side's longest gap is the longest of as many.
            const Run bare = runBareWindow(dir, display, app.ok ? app.spanMs / 1000 : 1.5);
            if (!app.ok || !bare.ok) {
                status = 1;
                continue;
            }
            if (i < 0)
                continue;
            start.push_back(app.firstFrameMs / bare.firstFrameMs);
            longest.push_back(app.longestFrameMs / (FRAME_BUDGET * 1000));
            gap.push_back(app.longestGapMs / bare.longestGapMs);
            memory.push_back(static_cast<double>(app.pss) / static_cast<double>(bare.pss));
            warmMemory.push_back(static_cast<double>(app.warmPss) / static_cast<double>(bare.pss));
            std::fprintf(
                stderr,
                "  %d readers: first frame %.0f ms (bare %.0f ms), longest frame %.1f ms, longest gap "
                "%.1f ms (bare %.1f ms over %.1f s), PSS %.0f MiB, web view warm %.0f MiB (bare %.0f "
                "MiB)\n",
                readers, app.firstFrameMs, bare.firstFrameMs, app.longestFrameMs, app.longestGapMs,
                bare.longestGapMs, bare.spanMs / 1000, app.pss / 1048576.0, app.warmPss / 1048576.0,
                bare.pss / 1048576.0);
        }
        const std::string n = std::to_string(readers);
        wf::bench::row("window: process start to first drawn frame, cached start, " + n + " readers",
                       "bare GTK 4 window", wf::bench::summarise(start), "<= 1.2x");
        wf::bench::row(
            "window: longest frame (tick + draw) until 1 s past the web view's warm-up, " + n + " readers",
            "16.7 ms frame budget", wf::bench::summarise(longest), "<= 1.0x");
        wf::bench::row(
            "window: longest gap between frames until 1 s past the web view's warm-up, " + n + " readers",
            "bare GTK 4 window's longest gap over as long a run", wf::bench::summarise(gap), "");
        wf::bench::row("window: PSS of the program's processes, grid shown, " + n + " readers",
                       "bare GTK 4 window", wf::bench::summarise(memory), "<= 1.3x");
        wf::bench::row(
            "window: PSS of the program's processes, grid shown and web view warm, " + n + " readers",
            "bare GTK 4 window", wf::bench::summarise(warmMemory), "");
    }
    fs::remove_all(root);
    return status;
}
