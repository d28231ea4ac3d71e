// The home screen's grid with the real covers of the sample library copied to many names: the
// frame that fills a level, every frame until its covers are on screen, the memory a shown cover
// costs, and the frames on the way from start-up to the grid.
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/app_config.h"
#include "catalogue/data_tree.h"
#include "catalogue/readers_manifest.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/image.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "paired.h"
#include "platform/libzip_reader.h"
#include "platform/sqlite_preferences.h"
#include "platform/stb_image_decoder.h"
#include "platform/thread_pool_picture_loader.h"
#include "scenes/home_scene.h"
#include "services/app_services.h"
#include "shell/render/renderer.h"

namespace fs = std::filesystem;

namespace {

constexpr double BUDGET = 1.0 / 60;
constexpr int WIDTH = 1280, HEIGHT = 720;

std::vector<fs::path> g_sampleCovers;

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A catalogue of `levels` levels of `perLevel` readers, each reader with a cover file of its own.
std::string catalogue(int levels, int perLevel) {
    std::string text = R"({"version":"1","coverszip":"Covers.zip","readers":[)";
    for (int l = 0; l < levels; ++l) {
        for (int i = 0; i < perLevel; ++i) {
            if (l + i > 0)
                text += ",";
            text += R"({"id":"Level )" + std::to_string(l) + "/r" + std::to_string(i) + R"(","cover":"c)" +
                    std::to_string(l * perLevel + i) +
                    g_sampleCovers[(l * perLevel + i) % g_sampleCovers.size()].extension().string() +
                    R"(","version":"1"})";
        }
    }
    return text + "]}";
}

struct Screen {
    explicit Screen(const fs::path& root) : prefs(root / "prefs.sqlite"), loader(decoder), services(config) {
        services.dataRoot = (root / "data").string();
        services.assetsRoot = (root / "assets").string();
        services.preferences = &prefs;
        services.imageDecoder = &decoder;
        services.pictureLoader = &loader;
        engine = std::make_unique<wf::Engine>(nullptr, 1);
        engine->setTextMeasurer(renderer.textMeasurer());
        menu = wf::buildHomeScene(*engine, services);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
        cr = cairo_create(surface);
    }
    ~Screen() {
        engine.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // One frame as the window runs it: tick, then draw. Its wall time in seconds.
    double frame() {
        return wf::bench::timed([&] {
            engine->tick(BUDGET);
            renderer.render(cr, *engine, WIDTH, HEIGHT);
            cairo_surface_flush(surface);
        });
    }
    bool coversShown(int count) const {
        const wf::GameObject* content = menu->templateIcon->parent();
        for (int i = 0; i < count && i < content->childCount(); ++i) {
            auto* icon = content->child(i)->getComponent<wf::UIMenuIcon>();
            if (icon && icon->onScreen() && icon->coverImage->texture == wf::UIMenuIcon::placeholderCover())
                return false;
        }
        return true;
    }

    wf::AppConfig config;
    wf::SqlitePreferences prefs;
    wf::StbImageDecoder decoder;
    wf::ThreadPoolPictureLoader loader;
    wf::AppServices services;
    wf::Renderer renderer;
    std::unique_ptr<wf::Engine> engine;
    wf::UIIconsMenu* menu = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

void writeCovers(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const fs::path& from = g_sampleCovers[static_cast<size_t>(i) % g_sampleCovers.size()];
        const fs::path to = folder / ("c" + std::to_string(i) + from.extension().string());
        if (!fs::exists(to))
            fs::copy_file(from, to);
    }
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
    screen.menu->readersManifest = *manifest;
    screen.menu->rootMenu = std::make_shared<wf::DataTree>(wf::buildDataTree(screen.menu->readersManifest));
    const wf::DataTree* level = screen.menu->rootMenu->subItems.front().get();
    screen.engine->post([&] { screen.menu->showMenuItems(level); });
    const auto start = std::chrono::steady_clock::now();
    r.fillFrame = screen.frame();
    // The first screenful: four columns of one row at this size.
    const int onScreen = std::min(covers, 4);
    for (int f = 0; f < 2000 && !screen.coversShown(onScreen); ++f) {
        r.longestAfter = std::max(r.longestAfter, screen.frame());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r.peakResident = std::max(r.peakResident, residentBytes());
    }
    r.untilShown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// Resident bytes a shown cover adds, over the bytes of its decoded picture: a level of covers
// shown after another one, once every cover near the viewport is on screen and drawn.
double memoryPerCover(const fs::path& root) {
    Screen screen(root);
    auto manifest = wf::ReadersManifest::fromJsonText(catalogue(2, 24));
    screen.menu->readersManifest = *manifest;
    screen.menu->rootMenu = std::make_shared<wf::DataTree>(wf::buildDataTree(screen.menu->readersManifest));
    auto showAndSettle = [&](int level) {
        screen.menu->showMenuItems(screen.menu->rootMenu->subItems[static_cast<size_t>(level)].get());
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
    const long before = residentBytes();
    showAndSettle(1);
    const long after = residentBytes();
    int held = 0;
    const wf::GameObject* content = screen.menu->templateIcon->parent();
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
    {
        wf::LibzipReader zip;
        auto opened = zip.openFile(WF_SAMPLE_COVERS);
        if (!opened) {
            std::fprintf(stderr, "no sample covers at %s (build the sample_bucket target)\n",
                         WF_SAMPLE_COVERS);
            return 1;
        }
        const fs::path folder = root / "sample";
        fs::create_directories(folder);
        for (size_t i = 0; i < (*opened)->entries().size(); ++i) {
            if ((*opened)->extract(i, folder))
                g_sampleCovers.push_back(folder / (*opened)->entries()[i].name);
        }
    }
    writeCovers(root / "data" / "Covers", 1000);

    for (int covers : {4, 100, 1000}) {
        std::vector<double> fill, after;
        for (int rep = 0; rep < 5; ++rep) {
            const FillResult r = fillLevel(root, covers);
            fill.push_back(r.fillFrame / BUDGET);
            after.push_back(r.longestAfter / BUDGET);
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
