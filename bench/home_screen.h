#pragma once

// What the home screen's benchmarks share: the sample library's real covers, catalogues of any size
// that use them, the process's resident size, and the home screen on a real engine, drawn by the
// real renderer into an off-screen surface, frame by frame as the window runs it.
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/layout_group.h"
#include "engine/scroll_rect.h"
#include "home/ui_icons_menu.h"
#include "home/ui_menu_icon.h"
#include "paired.h"
#include "platform/libzip_reader.h"
#include "platform/poll_hooks.h"
#include "platform/sqlite_preferences.h"
#include "platform/stb_image_decoder.h"
#include "platform/thread_background_work.h"
#include "platform/thread_pool_picture_loader.h"
#include "scenes/home_scene.h"
#include "services/app_services.h"
#include "shell/render/renderer.h"

namespace wf::bench {

inline constexpr double FRAME_BUDGET = 1.0 / 60;
inline constexpr int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 720;

inline long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The sample library's covers, unpacked under `folder` from the built-in Covers.zip; empty (with a
// message) when the sample bucket has not been built.
inline std::vector<std::filesystem::path> unpackSampleCovers(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> covers;
    LibzipReader zip;
    auto opened = zip.openFile(WF_SAMPLE_COVERS);
    if (!opened) {
        std::fprintf(stderr, "no sample covers at %s (build the sample_bucket target)\n", WF_SAMPLE_COVERS);
        return covers;
    }
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < (*opened)->entries().size(); ++i) {
        if ((*opened)->extract(i, folder))
            covers.push_back(folder / (*opened)->entries()[i].name);
    }
    return covers;
}

// Reader `n`'s cover file name: the sample covers in turn, each under a name of its own.
inline std::string coverName(const std::vector<std::filesystem::path>& samples, int n) {
    return "c" + std::to_string(n) + samples[static_cast<size_t>(n) % samples.size()].extension().string();
}

// A catalogue of `levels` levels ("Level 0" ...) of `perLevel` readers, reader n with cover n.
inline std::string catalogueText(const std::vector<std::filesystem::path>& samples, int levels,
                                 int perLevel) {
    std::string text = R"({"version":"1","coverszip":"Covers.zip","readers":[)";
    for (int l = 0; l < levels; ++l) {
        for (int i = 0; i < perLevel; ++i) {
            if (l + i > 0)
                text += ",";
            text += R"({"id":"Level )" + std::to_string(l) + "/r" + std::to_string(i) + R"(","cover":")" +
                    coverName(samples, l * perLevel + i) + R"(","version":"1"})";
        }
    }
    return text + "]}";
}

// Covers 0 .. count - 1 in `folder`, as hard links to the sample files where the file system
// allows (a catalogue of 10,000 readers needs no 500 MB of copies), copies elsewhere.
inline void writeCovers(const std::vector<std::filesystem::path>& samples,
                        const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path& from = samples[static_cast<size_t>(i) % samples.size()];
        const std::filesystem::path to = folder / coverName(samples, i);
        if (std::filesystem::exists(to))
            continue;
        std::error_code ec;
        std::filesystem::create_hard_link(from, to, ec);
        if (ec)
            std::filesystem::copy_file(from, to);
    }
}

// The home screen on a real engine (steady clock), real preferences, the real decoder, picture
// loader and background worker, polled at each frame's start as the program does, no network (every request
// fails at once), drawn by the real renderer. The scene is built by the constructor; its start-up runs in the
// first frame.
struct HomeScreen {
    explicit HomeScreen(const std::filesystem::path& root)
        : prefs(root / "prefs.sqlite"), loader(decoder), services(config) {
        services.dataRoot = (root / "data").string();
        services.assetsRoot = (root / "assets").string();
        services.preferences = prefs;
        services.imageDecoder = decoder;
        services.pictureLoader = loader;
        services.backgroundWork = background;
        engine = std::make_unique<Engine>(nullptr, 1);
        attachPollHooks(*engine, nullptr);
        engine->setTextMeasurer(renderer.textMeasurer());
        menu = buildHomeScene(*engine, services);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SCREEN_WIDTH, SCREEN_HEIGHT);
        cr = cairo_create(surface);
    }
    ~HomeScreen() {
        engine.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    // One frame as the window runs it: tick by `dt`, then draw. Its wall time in seconds.
    double frame(double dt = FRAME_BUDGET) {
        return timed([&] {
            engine->tick(dt);
            renderer.render(cr, *engine, SCREEN_WIDTH, SCREEN_HEIGHT);
            cairo_surface_flush(surface);
        });
    }
    GameObject* gridContent() const { return menu->parts().templateIcon->parent(); }
    // Whether the first `count` cells that are near the viewport all hold their covers.
    bool coversShown(int count) const {
        const GameObject* content = gridContent();
        for (int i = 0; i < count && i < content->childCount(); ++i) {
            auto* icon = content->child(i)->getComponent<UIMenuIcon>();
            if (icon && icon->onScreen() && icon->coverImage->texture == UIMenuIcon::placeholderCover())
                return false;
        }
        return true;
    }

    AppConfig config;
    SqlitePreferences prefs;
    StbImageDecoder decoder;
    ThreadPoolPictureLoader loader;
    ThreadBackgroundWork background;
    AppServices services;
    Renderer renderer;
    std::unique_ptr<Engine> engine;
    UIIconsMenu* menu = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

}  // namespace wf::bench
