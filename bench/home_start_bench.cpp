// Time to grid: the home screen started on a catalogue of 100, 1,000 and 10,000 readers (ten levels,
// every cover on disk, no network), from building the screen to its first level's first page of
// covers on screen, against a plain loop that parses the same catalogue and decodes the same
// page's covers. Beside it the longest frame of the start (until the level's cells are all made)
// and the peak resident size, which must not grow with the covers a level has.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"
#include "home/cover_cache.h"
#include "home_screen.h"

namespace fs = std::filesystem;

namespace {

using wf::bench::FRAME_BUDGET;
using Screen = wf::bench::HomeScreen;

constexpr int LEVELS = 10;
constexpr double GUARD_SECONDS = 120;

std::vector<fs::path> g_sampleCovers;

// A data folder as an earlier run leaves it: the catalogue, its covers unpacked and recorded as
// the set of that catalogue's version.
void prepareStart(const fs::path& root, int readers) {
    const fs::path data = root / "data";
    const int perLevel = readers / LEVELS;
    fs::create_directories(data);
    std::ofstream(data / "Manifest.json") << wf::bench::catalogueText(g_sampleCovers, LEVELS, perLevel);
    const fs::path covers = data / "Covers";
    wf::bench::writeCovers(g_sampleCovers, covers, readers);
    std::ofstream list(covers / "files.txt");
    for (int i = 0; i < readers; ++i)
        list << wf::bench::coverName(g_sampleCovers, i) << "\n";
    // Without the covers' set the run would unpack them first and measure that instead.
    if (const wf::Result<> stored =
            wf::SqlitePreferences(root / "prefs.sqlite").setString(std::string(wf::PREF_COVERS), "1");
        !stored)
        throw std::runtime_error(stored.error());
}

// The peak resident size from here on: the kernel's high-water mark, set back to the current size.
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) * 1024;
    }
    return 0;
}

// How many cells the viewport shows, once the layout has placed them, if all of them hold their
// covers; 0 while some show the placeholder or the first level has not been placed yet.
int firstPageShown(const Screen& screen, int perLevel) {
    const wf::UIIconsMenu& menu = *screen.menu;
    if (!menu.catalogueTree() || menu.catalogueTree()->subItems.empty() ||
        menu.shownLevel() != menu.catalogueTree()->subItems.front().get())
        return 0;
    const wf::Rect view = menu.parts().gridScroll->gameObject()->canvasRect();
    const wf::GameObject* content = screen.gridContent();
    const wf::GridLayout* grid = menu.parts().gridLayout.get();
    const float pitch = grid->cellSize.x + grid->spacing.x;
    const int across = static_cast<int>(std::ceil((view.width - grid->padding.left) / pitch));
    const int page = std::min(perLevel, across * std::max(1, grid->constraintCount));
    int shown = 0;
    for (int i = 0; i < content->childCount(); ++i) {
        const wf::GameObject* cell = content->child(i);
        const wf::Rect r = cell->canvasRect();
        if (!cell->activeSelf() || r.x >= view.xMax() || r.xMax() <= view.x)
            continue;
        if (cell->getComponent<wf::UIMenuIcon>()->coverImage->texture == wf::UIMenuIcon::placeholderCover())
            return 0;
        ++shown;
    }
    return shown >= page ? shown : 0;
}

int activeCells(const Screen& screen) {
    const wf::GameObject* content = screen.gridContent();
    int n = 0;
    for (int i = 0; i < content->childCount(); ++i)
        n += content->child(i)->activeSelf();
    return n;
}

struct StartResult {
    double toGrid = 0;        // seconds from building the screen to the first page shown
    double longestFrame = 0;  // seconds, until the first level's cells are all made
    int page = 0;             // covers on the first page
    long peak = 0, before = 0;
    std::size_t keptCovers = 0, keptBytes = 0;
};

// Frames run back to back, each ticked by the wall time since the one before, as the window's
// frame clock does; nothing waits for a display.
StartResult startToGrid(const fs::path& root, int readers) {
    const int perLevel = readers / LEVELS;
    StartResult r;
    r.before = wf::bench::residentBytes();
    resetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    Screen screen(root);
    double dt = FRAME_BUDGET;
    bool filled = false;
    while (r.page == 0 || !filled) {
        r.longestFrame = std::max(r.longestFrame, screen.frame(dt));
        const auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (r.page == 0 && (r.page = firstPageShown(screen, perLevel)) > 0)
            r.toGrid = std::chrono::duration<double>(now - start).count();
        filled = activeCells(screen) == perLevel;
        if (std::chrono::duration<double>(now - start).count() > GUARD_SECONDS) {
            std::fprintf(stderr, "start with %d readers: no grid within %.0f s\n", readers, GUARD_SECONDS);
            r.toGrid = 0;
            break;
        }
    }
    r.peak = peakResident();
    r.keptCovers = screen.menu->parts().coverCache->keptCount();
    r.keptBytes = screen.menu->parts().coverCache->keptBytes();
    return r;
}

// The same work without the screen: read and parse the catalogue, find its first level, read and
// decode that level's first `page` covers one after the other.
double referenceToGrid(const fs::path& root, int page) {
    wf::StbImageDecoder decoder;
    return wf::bench::timed([&] {
        std::ifstream in(root / "data" / "Manifest.json", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto manifest = wf::ReadersManifest::fromJsonText(text);
        if (!manifest)
            return;
        const wf::DataTree tree = wf::buildDataTree(*manifest);
        const wf::DataTree& level = *tree.subItems.front();
        std::vector<std::shared_ptr<wf::Texture>> pictures;
        for (int i = 0; i < page && i < static_cast<int>(level.subItems.size()); ++i) {
            const auto& reader = level.subItems[static_cast<size_t>(i)]->readerData;
            std::ifstream file(root / "data" / "Covers" / *reader->cover, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                                  std::istreambuf_iterator<char>()};
            pictures.push_back(decoder.decodePremultiplied(bytes).valueOr(nullptr));
        }
    });
}

std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", bytes / 1e6);
    return text;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-start-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    g_sampleCovers = wf::bench::unpackSampleCovers(root / "sample");
    if (g_sampleCovers.empty())
        return 1;
    int status = 0;
    for (int readers : {100, 1000, 10000}) {
        const fs::path folder = root / ("readers-" + std::to_string(readers));
        prepareStart(folder, readers);
        std::vector<double> ratios, longest, peaks, seconds;
        StartResult last;
        for (int pair = 0; pair < 5; ++pair) {
            last = startToGrid(folder, readers);
            if (last.toGrid <= 0) {
                status = 1;
                break;
            }
            ratios.push_back(last.toGrid / referenceToGrid(folder, last.page));
            longest.push_back(last.longestFrame / FRAME_BUDGET);
            seconds.push_back(last.toGrid);
            peaks.push_back(static_cast<double>(last.peak));
        }
        const std::string n = readers == 10000 ? "10,000" : readers == 1000 ? "1,000" : "100";
        wf::bench::row("time to grid at " + n + " readers (10 levels, covers on disk)",
                       "a loop parsing the catalogue and decoding the same first page of covers",
                       wf::bench::summarise(ratios), "none set");
        wf::bench::row("longest frame from start until the first level is filled, " + n + " readers",
                       "16.7 ms frame budget", wf::bench::summarise(longest), "<= 1.0x");
        const wf::bench::Ratio toGrid = wf::bench::summarise(seconds);
        std::printf("time to grid, %s readers: %.0f / %.0f / %.0f ms\n", n.c_str(), toGrid.min * 1e3,
                    toGrid.median * 1e3, toGrid.max * 1e3);
        const wf::bench::Ratio peak = wf::bench::summarise(peaks);
        std::printf(
            "peak resident from start to grid, %s readers: %s / %s / %s MB (%s MB before the start; "
            "%zu covers kept, %s MB)\n",
            n.c_str(), megabytes(peak.min).c_str(), megabytes(peak.median).c_str(),
            megabytes(peak.max).c_str(), megabytes(static_cast<double>(last.before)).c_str(), last.keptCovers,
            megabytes(static_cast<double>(last.keptBytes)).c_str());
    }
    fs::remove_all(root);
    return status;
}
