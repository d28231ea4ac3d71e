#pragma once

// The lesson package browser as the lesson benchmarks drive it: a real engine, curl, libzip,
// SQLite preferences over a data folder and a worker thread for the background work, as the
// program has, the scene built and its first frame run.
#include <filesystem>
#include <memory>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "lessons/main_o.h"
#include "platform/curl_http_client.h"
#include "platform/libzip_reader.h"
#include "platform/poll_hooks.h"
#include "platform/sqlite_preferences.h"
#include "platform/thread_background_work.h"
#include "scenes/lessons_scene.h"
#include "services/app_services.h"

namespace wf::bench {

struct LessonsBrowser {
    LessonsBrowser(const std::filesystem::path& data, double frameSeconds)
        : prefs(data / "preferences.sqlite"), services(config) {
        services.dataRoot = data.string();
        services.http = http;
        services.zip = zip;
        services.preferences = prefs;
        services.backgroundWork = background;
        engine = std::make_unique<Engine>(nullptr, 1);
        attachPollHooks(*engine, &http);
        lessons = buildLessonsScene(*engine, services);
        engine->tick(frameSeconds);
    }

    AppConfig config;
    CurlHttpClient http;
    LibzipReader zip;
    SqlitePreferences prefs;
    ThreadBackgroundWork background;
    AppServices services;
    std::unique_ptr<Engine> engine;
    MainO* lessons = nullptr;
};

}  // namespace wf::bench
