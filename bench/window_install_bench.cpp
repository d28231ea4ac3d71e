// A reader installed in the real program's window (Xvfb, 1280 x 720, the stand-in serving the
// sample library with one 100 MB deflated entry added to the reader tapped), each run one pair of
// the program at rest and the same program installing:
// - the longest gap between frames while the archive downloads and unpacks, against the median gap
//   of the grid standing still just before the tap;
// - the longest frame (engine tick plus draw) from the end of the unpacking to the run's end, a
//   second after "Installed ": the extra pictures copied in and the records written, against the
//   16.7 ms budget.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "big_entry.h"
#include "paired.h"
#include "window_runs.h"

namespace fs = std::filesystem;
using wf::bench::BIG_ENTRY;
using wf::bench::ChildProcess;
using wf::bench::Display;
using wf::bench::Frame;
using wf::bench::framesOf;
using wf::bench::program;
using wf::bench::readText;
using wf::bench::SIZE;

namespace {

constexpr int PAIRS = 5;
constexpr double FRAME_BUDGET_MS = 1000.0 / 60;

struct Install {
    double idleGapMs = 0, longestGapMs = 0, medianGapMs = 0, extrasFrameMs = 0;
    // The longest gaps of the two halves, to tell where a long one came from.
    double longestDownloadGapMs = 0, longestUnpackGapMs = 0;
    // The frame before the longest gap: how much of it was the program's own tick and draw, and
    // how much CPU the main thread used and how many fresh pages it faulted in over the whole gap.
    double beforeLongestTickMs = 0, beforeLongestDrawMs = 0, beforeLongestCpuMs = 0;
    long beforeLongestFaults = 0;
    // From the download's start to the big entry's end: what a cap on speed would show.
    double downloadAndUnpackMs = 0;
    bool ok = false;
};

double longest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> gapsBetween(const std::vector<Frame>& frames, double fromMs, double untilMs) {
    std::vector<double> gaps;
    for (const Frame& f : frames) {
        if (f.at >= fromMs && f.at < untilMs)
            gaps.push_back(f.gap);
    }
    return gaps;
}

// The moment the bench first sees `line` in the log, on the steady clock; 0 when it never came.
double seen(const fs::path& log, const std::string& line, double seconds) {
    if (!wf::bench::waitUntil([&] { return readText(log).find(line) != std::string::npos; }, seconds))
        return 0;
    return wf::bench::millisSinceEpoch(std::chrono::steady_clock::now());
}

Install installInProgram(const fs::path& dir, const Display& display, const fs::path& started) {
    const fs::path data = dir / "data", log = dir / "app.log", stats = dir / "frames.txt";
    fs::remove_all(data);
    fs::copy(started, data, fs::copy_options::recursive);
    fs::remove(log);
    fs::remove(stats);
    // Taps wait for what they press to have popped in, and for the web view's warm-up to be over.
    std::ofstream(dir / "run.txt") << "wait-log \"webview warmed up\" 60\nwait 1.5\n"
                                      "tap Home/iconsPanel/grid/content/#0\n"
                                      "wait-log \"popup.show(\" 20\nwait 1.5\n"
                                      "tap Home/Popup/overlay/panel/buttons/ok\n"
                                      "wait-log \"Installed \" 180\nwait 1\nquit\n";
    ChildProcess app(
        dir / "app.out",
        {program(), "--config", (dir / "wrenfold.json").string(), "--data-dir", data.string(), "--size", SIZE,
         "--log", log.string(), "--frame-stats", stats.string(), "--script", (dir / "run.txt").string()},
        {display.env});
    Install r;
    const double warmedMs = seen(log, "webview warmed up", 90);
    const double askedMs = seen(log, "popup.show(", 30);
    const double downloadMs = seen(log, "downloadWebRequest: ", 30);
    const double unpackingMs = seen(log, "unzipped to ", 180);
    const double unpackedMs = seen(log, std::string("/") + BIG_ENTRY + "\n", 180);
    const double installedMs = seen(log, "Installed ", 60);
    if (!app.waitForExit(120) || app.status != 0 || !warmedMs || !askedMs || !downloadMs || !unpackingMs ||
        !unpackedMs || !installedMs) {
        std::fprintf(stderr, "install bench: the program did not install the reader (status %d), see %s\n",
                     app.status, log.c_str());
        return r;
    }
    const std::vector<Frame> frames = framesOf(stats);
    r.idleGapMs = median(gapsBetween(frames, warmedMs + 300, askedMs - 200));
    const std::vector<double> busy = gapsBetween(frames, downloadMs, unpackedMs);
    r.longestGapMs = longest(busy);
    r.downloadAndUnpackMs = unpackedMs - downloadMs;
    r.medianGapMs = median(busy);
    r.longestDownloadGapMs = longest(gapsBetween(frames, downloadMs, unpackingMs));
    r.longestUnpackGapMs = longest(gapsBetween(frames, unpackingMs, unpackedMs));
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].at >= downloadMs && frames[i].at < unpackedMs && frames[i].gap == r.longestGapMs) {
            r.beforeLongestTickMs = frames[i - 1].tick;
            r.beforeLongestDrawMs = frames[i - 1].draw;
            r.beforeLongestCpuMs = frames[i - 1].cpu;
            r.beforeLongestFaults = frames[i - 1].faults;
        }
    }
    // The log is polled, so a line is seen a little after the frame that wrote it began: the frame
    // that handled the big entry starts before unpackedMs and is left out.
    // The version and the record land on the disk thread after the line: the frames of the run's
    // last second, the grid at rest once the reader shows as installed, are counted too.
    for (const Frame& f : frames) {
        if (f.at >= unpackedMs && f.at < installedMs + 900)
            r.extrasFrameMs = std::max(r.extrasFrameMs, f.tick + f.draw);
    }
    r.ok = r.idleGapMs > 0 && r.longestGapMs > 0 && r.extrasFrameMs > 0;
    return r;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-install-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    Display display(root);
    if (display.env.empty()) {
        std::fprintf(stderr, "install bench: Xvfb did not start\n");
        return 1;
    }
    const fs::path bucket = root / "bucket";
    fs::copy(WF_BINARY_DIR "/sample/bucket/Rivadiv", bucket, fs::copy_options::recursive);
    for (const fs::directory_entry& e : fs::directory_iterator(bucket / "Level 1")) {
        if (e.path().extension() == ".zip" && !wf::bench::addBigEntry(e.path(), 0, true)) {
            std::fprintf(stderr, "install bench: cannot add the 100 MB entry to %s\n", e.path().c_str());
            return 1;
        }
    }
    ChildProcess cloud = wf::bench::standIn(root, bucket);
    const std::string url = cloud.firstLine(20);
    if (url.empty()) {
        std::fprintf(stderr, "install bench: the stand-in did not start\n");
        return 1;
    }
    std::ofstream(root / "wrenfold.json") << wf::bench::settingsFor(url);
    // The catalogue and covers fetched once, by the program itself, and copied for every run.
    const fs::path started = root / "started";
    {
        std::ofstream(root / "setup.txt") << "wait-log \"splash: done\" 60\nwait 1\nquit\n";
        ChildProcess setup(root / "setup.out",
                           {WF_BINARY_DIR "/wrenfold", "--config", (root / "wrenfold.json").string(),
                            "--data-dir", started.string(), "--size", SIZE, "--log",
                            (root / "setup.log").string(), "--script", (root / "setup.txt").string()},
                           {display.env});
        if (!setup.waitForExit(120) || setup.status != 0) {
            std::fprintf(stderr, "install bench: the first start failed, see %s\n",
                         (root / "setup.log").c_str());
            return 1;
        }
    }
    std::vector<double> longestGap, medianGap, extras, seconds;
    int status = 0;
    for (int i = 0; i < PAIRS; ++i) {
        const Install r = installInProgram(root, display, started);
        if (!r.ok) {
            status = 1;
            continue;
        }
        longestGap.push_back(r.longestGapMs / r.idleGapMs);
        medianGap.push_back(r.medianGapMs / r.idleGapMs);
        extras.push_back(r.extrasFrameMs / FRAME_BUDGET_MS);
        seconds.push_back(r.downloadAndUnpackMs / 1000);
        std::fprintf(stderr,
                     "  install: idle gap %.1f ms; download + unpack in %.2f s, gaps median %.1f ms, longest "
                     "%.1f ms (download %.1f, unpack %.1f; the frame before it ticked %.1f ms, drew %.1f ms, "
                     "the main thread used %.1f ms of CPU and faulted in %ld fresh pages); extras frame "
                     "%.1f ms\n",
                     r.idleGapMs, r.downloadAndUnpackMs / 1000, r.medianGapMs, r.longestGapMs,
                     r.longestDownloadGapMs, r.longestUnpackGapMs, r.beforeLongestTickMs,
                     r.beforeLongestDrawMs, r.beforeLongestCpuMs, r.beforeLongestFaults, r.extrasFrameMs);
    }
    wf::bench::row("window: longest gap between frames, download + unpack of one 100 MB deflated entry",
                   "median gap of the grid at rest, same run", wf::bench::summarise(longestGap), "<= 1.2x");
    wf::bench::row("window: median gap between frames, download + unpack of one 100 MB deflated entry",
                   "median gap of the grid at rest, same run", wf::bench::summarise(medianGap), "");
    wf::bench::row("window: longest frame from the end of the unpacking to \"Installed \" (extras, records)",
                   "16.7 ms frame budget", wf::bench::summarise(extras), "<= 0.5x");
    std::sort(seconds.begin(), seconds.end());
    if (!seconds.empty())
        std::fprintf(stderr, "  install: download + unpack took %.2f s (%.2f-%.2f)\n", median(seconds),
                     seconds.front(), seconds.back());
    fs::remove_all(root);
    return status;
}
