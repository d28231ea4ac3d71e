// The home screen's grid with the real covers of the sample library under many names: the frame
// that fills a level, every frame until its covers are on screen, and the memory a shown cover
// costs. The start-up on the way to the grid is home_start_bench's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "home_screen.h"

namespace fs = std::filesystem;

namespace {

using wf::bench::FRAME_BUDGET;
using Screen = wf::bench::HomeScreen;

std::vector<fs::path> g_sampleCovers;

std::string catalogue(int levels, int perLevel) {
    return wf::bench::catalogueText(g_sampleCovers, levels, perLevel);
}

// A screen with a catalogue set by hand; the level is filled inside a frame, as a tab's click
// does it. Returns the fill frame and the longest frame until the covers on screen are shown.
struct FillResult {
    double fillFrame = 0, longestAfter = 0, untilShown = 0;
    long peakResident = 0;
};

FillResult fillLevel(const fs::path& root, int covers) {
    FillResult r;
    Screen screen(root);
    for (int i = 0; i < 3; ++i)
        screen.frame();
    auto manifest = wf::ReadersManifest::fromJsonText(catalogue(1, covers));
    screen.menu->useCatalogue(*manifest, wf::buildDataTree(*manifest));
    const wf::DataTree* level = screen.menu->catalogueTree()->subItems.front().get();
    screen.engine->post([&] { screen.menu->showMenuItems(level); });
    const auto start = std::chrono::steady_clock::now();
    r.fillFrame = screen.frame();
    // The first screenful: four columns of one row at this size.
    const int onScreen = std::min(covers, 4);
    for (int f = 0; f < 2000 && !screen.coversShown(onScreen); ++f) {
        r.longestAfter = std::max(r.longestAfter, screen.frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r.peakResident = std::max(r.peakResident, wf::bench::residentBytes());
    }
    r.untilShown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// Resident bytes a shown cover adds, over the bytes of its decoded picture: a level of covers
// shown after another one, once every cover near the viewport is on screen and drawn.
double memoryPerCover(const fs::path& root) {
    Screen screen(root);
    auto manifest = wf::ReadersManifest::fromJsonText(catalogue(2, 24));
    screen.menu->useCatalogue(*manifest, wf::buildDataTree(*manifest));
    auto showAndSettle = [&](int level) {
        screen.menu->showMenuItems(screen.menu->catalogueTree()->subItems[static_cast<size_t>(level)].get());
        for (int f = 0; f < 3000; ++f) {
            screen.frame();
            if (f > 5 && screen.loader.waitUntilIdle(std::chrono::milliseconds(0)) && screen.coversShown(24))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int f = 0; f < 5; ++f)
            screen.frame();
    };
    showAndSettle(0);
    const long before = wf::bench::residentBytes();
    showAndSettle(1);
    const long after = wf::bench::residentBytes();
    int held = 0;
    const wf::GameObject* content = screen.menu->parts().templateIcon->parent();
    for (int i = 0; i < content->childCount(); ++i) {
        auto* icon = content->child(i)->getComponent<wf::UIMenuIcon>();
        held += icon && content->child(i)->activeSelf() &&
                icon->coverImage->texture != wf::UIMenuIcon::placeholderCover();
    }
    const double picture =
        static_cast<double>(wf::UIMenuIcon::COVER_WIDTH) * wf::UIMenuIcon::COVER_HEIGHT * 4;
    return held > 0 ? static_cast<double>(after - before) / held / picture : 0;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-grid-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    g_sampleCovers = wf::bench::unpackSampleCovers(root / "sample");
    if (g_sampleCovers.empty())
        return 1;
    wf::bench::writeCovers(g_sampleCovers, root / "data" / "Covers", 1000);

    for (int covers : {4, 100, 1000}) {
        std::vector<double> fill, after;
        for (int rep = 0; rep < 5; ++rep) {
            const FillResult r = fillLevel(root, covers);
            fill.push_back(r.fillFrame / FRAME_BUDGET);
            after.push_back(r.longestAfter / FRAME_BUDGET);
        }
        wf::bench::row("frame that fills a level of " + std::to_string(covers) + " covers",
                       "16.7 ms frame budget", wf::bench::summarise(fill), "<= 1.0x");
        wf::bench::row(
            "longest later frame until its first covers show, " + std::to_string(covers) + " covers",
            "16.7 ms frame budget", wf::bench::summarise(after), "<= 1.0x");
    }
    std::vector<double> memory;
    for (int rep = 0; rep < 3; ++rep)
        memory.push_back(memoryPerCover(root));
    wf::bench::row("resident memory per shown 637 x 905 cover", "its decoded picture (2.3 MB)",
                   wf::bench::summarise(memory), "<= 1.1x");
    fs::remove_all(root);
    return 0;
}
