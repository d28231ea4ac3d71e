// A tap on a downloaded reader in the real program's window (Xvfb, 1280 x 720, the stand-in
// serving a catalogue of 100, 1,000 and 10,000 readers whose first is a sample reader, a cached
// start with that reader installed by a first run), in interleaved pairs against the same window
// size opening a bare WebKit view on the same installed page (bench/anchors):
// - the longest frame (engine tick plus draw) from the tap's frame on, the frame at "Launch(" among
//   them, against the 16.7 ms budget and against the bare view's longest frame from its opening;
//   the tap comes once the program has warmed its web view up, and the longest frame of that
//   warm-up (the grid standing still) is a row of its own;
// - the longest gap between frames from the tap on, which holds what the toolkit and the web view
//   did on the main thread besides, against the bare view's from its opening;
// - the proportional set size of the program and every process it started, with the page shown,
//   against the bare view's with the same page.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cached_start.h"
#include "paired.h"
#include "window_runs.h"

namespace fs = std::filesystem;
using wf::bench::ChildProcess;
using wf::bench::Display;
using wf::bench::Frame;
using wf::bench::framesOf;
using wf::bench::readText;
using wf::bench::SIZE;
using wf::bench::treePss;

namespace {

constexpr int LEVELS = 10;
constexpr int PAIRS = 5;
constexpr double FRAME_BUDGET_MS = 1000.0 / 60;
// The bare view opens this long after its first frame, and is measured this long after it opened.
constexpr double BARE_OPEN_AFTER_MS = 1000;
constexpr double BARE_SHOWN_AFTER_MS = 2000;

struct Open {
    double longestFrameMs = 0, longestGapMs = 0;
    // The program only: its longest frame while the web view warms up, before the tap.
    double warmUpFrameMs = 0;
    long pss = 0;
    std::string page;
    bool ok = false;
};

bool runScript(const fs::path& dir, const Display& display, const std::string& script, const fs::path& data) {
    std::ofstream(dir / "setup.txt") << script;
    ChildProcess app(
        dir / "setup.out",
        {WF_BINARY_DIR "/wrenfold", "--config", (dir / "wrenfold.json").string(), "--data-dir", data.string(),
         "--size", SIZE, "--log", (dir / "setup.log").string(), "--script", (dir / "setup.txt").string()},
        {display.env});
    return app.waitForExit(180) && app.status == 0;
}

double longestFrom(const std::vector<Frame>& frames, double fromMs, double untilMs = 1e300) {
    double longest = 0;
    for (const Frame& f : frames) {
        if (f.at >= fromMs && f.at < untilMs)
            longest = std::max(longest, f.tick + f.draw);
    }
    return longest;
}

double longestGapFrom(const std::vector<Frame>& frames, double fromMs) {
    double longest = 0;
    for (const Frame& f : frames) {
        if (f.at >= fromMs)
            longest = std::max(longest, f.gap);
    }
    return longest;
}

Open openInProgram(const fs::path& dir, const Display& display, const fs::path& installed) {
    const fs::path data = dir / "data", log = dir / "app.log", stats = dir / "frames.txt";
    fs::remove_all(data);
    fs::copy(installed, data, fs::copy_options::recursive);
    fs::remove(log);
    fs::remove(stats);
    // As a child who looks at the grid for a while before choosing: the view is warm by then.
    std::ofstream(dir / "run.txt") << "wait-log \"webview warmed up\" 60\nwait 1.5\n"
                                      "tap Home/iconsPanel/grid/content/#0\n"
                                      "wait-log \"webView.OnPageFinished(\" 30\nwait 1.5\nquit\n";
    ChildProcess app(dir / "app.out",
                     {WF_BINARY_DIR "/wrenfold", "--config", (dir / "wrenfold.json").string(), "--data-dir",
                      data.string(), "--size", SIZE, "--log", log.string(), "--frame-stats", stats.string(),
                      "--script", (dir / "run.txt").string()},
                     {display.env});
    Open o;
    double splashDoneMs = 0, launchedMs = 0;
    if (wf::bench::waitUntil([&] { return readText(log).find("splash: done") != std::string::npos; }, 90))
        splashDoneMs = wf::bench::millisSinceEpoch(std::chrono::steady_clock::now());
    if (wf::bench::waitUntil([&] { return readText(log).find("Launch(") != std::string::npos; }, 90))
        launchedMs = wf::bench::millisSinceEpoch(std::chrono::steady_clock::now());
    if (wf::bench::waitUntil(
            [&] { return readText(log).find("webView.OnPageFinished(") != std::string::npos; }, 60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        o.pss = treePss(app.pid());
    }
    if (!app.waitForExit(120) || app.status != 0 || launchedMs == 0) {
        std::fprintf(stderr, "reader bench: the program did not open the reader (status %d), see %s\n",
                     app.status, log.c_str());
        return o;
    }
    const std::string text = readText(log);
    const size_t at = text.find("Launch(") + 7;
    o.page = text.substr(at, text.find(")\n", at) - at);
    // The log is polled, so the line is seen a little after the frame that wrote it began; the
    // grid has stood still for two seconds before, so nothing else is measured with it.
    const std::vector<Frame> frames = framesOf(stats);
    o.longestFrameMs = longestFrom(frames, launchedMs - 200);
    o.longestGapMs = longestGapFrom(frames, launchedMs - 200);
    // Between the splash and the tap the screen stands still and only the view warms up.
    o.warmUpFrameMs = longestFrom(frames, splashDoneMs + 500, launchedMs - 300);
    o.ok = o.pss > 0 && o.longestFrameMs > 0 && o.longestGapMs > 0 && o.warmUpFrameMs > 0 && !o.page.empty();
    return o;
}

Open openInBareView(const fs::path& dir, const Display& display, const std::string& page) {
    const fs::path stats = dir / "anchor-frames.txt";
    fs::remove(stats);
    const double seconds = (BARE_OPEN_AFTER_MS + BARE_SHOWN_AFTER_MS) / 1000 + 0.5;
    ChildProcess anchor(dir / "anchor.out",
                        {WF_BINARY_DIR "/bench/bare_webkit_window", "--size", SIZE, "--frame-stats",
                         stats.string(), "--seconds", std::to_string(seconds), "--open-page", page,
                         "--open-after-ms", std::to_string(BARE_OPEN_AFTER_MS)},
                        {display.env});
    Open o;
    double firstMs = 0;
    if (wf::bench::waitUntil(
            [&] {
                const std::vector<Frame> frames = framesOf(stats);
                if (!frames.empty())
                    firstMs = frames.front().at;
                return !frames.empty() &&
                       frames.back().at >= firstMs + BARE_OPEN_AFTER_MS + BARE_SHOWN_AFTER_MS;
            },
            60))
        o.pss = treePss(anchor.pid());
    if (!anchor.waitForExit(60) || anchor.status != 0) {
        std::fprintf(stderr, "reader bench: the bare view did not end well (status %d)\n", anchor.status);
        return o;
    }
    const std::vector<Frame> frames = framesOf(stats);
    o.longestFrameMs = longestFrom(frames, firstMs + BARE_OPEN_AFTER_MS);
    o.longestGapMs = longestGapFrom(frames, firstMs + BARE_OPEN_AFTER_MS);
    o.ok = o.pss > 0 && o.longestFrameMs > 0 && o.longestGapMs > 0;
    return o;
}

// A bucket of its own for a catalogue of `readers` readers whose first is a sample reader; the
// catalogue's text.
std::string writeBucket(const fs::path& bucket, const std::vector<fs::path>& covers, int readers) {
    const std::string catalogue = wf::bench::catalogueText(covers, LEVELS, readers / LEVELS);
    fs::create_directories(bucket / "Level 0");
    std::ofstream(bucket / "Manifest.json") << catalogue;
    fs::copy_file(WF_BINARY_DIR "/sample/bucket/Rivadiv/Level 1/Sam’s Cat.zip", bucket / "Level 0" / "r0.zip",
                  fs::copy_options::overwrite_existing);
    return catalogue;
}

// A cached start with the first reader installed by the program itself, in `installed`; the runs
// copy that folder.
bool installFirstReader(const fs::path& dir, const Display& display, const std::vector<fs::path>& covers,
                        const std::string& catalogue, int readers, const fs::path& installed) {
    wf::bench::prepareCachedStart(installed, covers, catalogue, readers);
    // Taps wait for what they press to have popped in.
    return runScript(dir, display,
                     "wait-log \"splash: done\" 60\nwait 1\ntap Home/iconsPanel/grid/content/#0\n"
                     "wait-log \"popup.show(\" 20\nwait 2\ntap Home/Popup/overlay/panel/buttons/ok\n"
                     "wait-log \"Installed \" 120\nwait 1\nquit\n",
                     installed);
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-reader-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    Display display(root);
    if (display.env.empty()) {
        std::fprintf(stderr, "reader bench: Xvfb did not start\n");
        return 1;
    }
    const std::vector<fs::path> covers = wf::bench::unpackSampleCovers(root / "sample-covers");
    if (covers.empty())
        return 1;
    int status = 0;
    for (const int readers : {100, 1000, 10000}) {
        const fs::path dir = root / std::to_string(readers);
        const std::string catalogue = writeBucket(dir / "bucket", covers, readers);
        ChildProcess cloud = wf::bench::standIn(dir, dir / "bucket");
        const std::string url = cloud.firstLine(20);
        if (url.empty()) {
            std::fprintf(stderr, "reader bench: the stand-in did not start\n");
            return 1;
        }
        std::ofstream(dir / "wrenfold.json") << wf::bench::settingsFor(url);
        const fs::path installed = dir / "installed";
        if (!installFirstReader(dir, display, covers, catalogue, readers, installed)) {
            std::fprintf(stderr, "reader bench: the reader did not install, see %s\n",
                         (dir / "setup.log").c_str());
            return 1;
        }
        std::vector<double> frame, frameAgainstBare, gap, warmUp, memory;
        for (int i = 0; i < PAIRS; ++i) {
            const Open app = openInProgram(dir, display, installed);
            const Open bare = app.ok ? openInBareView(dir, display, app.page) : Open{};
            if (!app.ok || !bare.ok) {
                status = 1;
                continue;
            }
            frame.push_back(app.longestFrameMs / FRAME_BUDGET_MS);
            frameAgainstBare.push_back(app.longestFrameMs / bare.longestFrameMs);
            gap.push_back(app.longestGapMs / bare.longestGapMs);
            warmUp.push_back(app.warmUpFrameMs / FRAME_BUDGET_MS);
            memory.push_back(static_cast<double>(app.pss) / static_cast<double>(bare.pss));
            std::fprintf(
                stderr,
                "  %d readers, open: longest frame %.1f ms (bare view %.1f ms), longest gap %.1f ms (bare "
                "view %.1f ms), warm-up %.1f ms, PSS %.0f MiB (bare view %.0f MiB)\n",
                readers, app.longestFrameMs, bare.longestFrameMs, app.longestGapMs, bare.longestGapMs,
                app.warmUpFrameMs, app.pss / 1048576.0, bare.pss / 1048576.0);
        }
        const std::string n = ", " + std::to_string(readers) + " readers";
        wf::bench::row("window: longest frame from the tap on a downloaded reader" + n,
                       "16.7 ms frame budget", wf::bench::summarise(frame), "<= 1.0x");
        wf::bench::row("window: longest frame from the tap on a downloaded reader" + n,
                       "bare WebKit view opening the same page", wf::bench::summarise(frameAgainstBare), "");
        wf::bench::row("window: longest gap between frames from the tap on a downloaded reader" + n,
                       "bare WebKit view opening the same page", wf::bench::summarise(gap), "");
        wf::bench::row("window: longest frame while the web view warms up, grid standing still" + n,
                       "16.7 ms frame budget", wf::bench::summarise(warmUp), "");
        wf::bench::row("window: PSS of the program's processes, reader open" + n,
                       "bare WebKit view, same page", wf::bench::summarise(memory), "<= 1.1x");
    }
    fs::remove_all(root);
    return status;
}
