#pragma once

// The lesson package browser as the lesson benchmarks drive it: a real engine, curl, libzip,
// SQLite preferences over a data folder and a worker thread for the background work, as the
// program has, the scene built and its first frame run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_packages.h"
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

    // Removes `package` as the page list's Remove does, then runs frames of `frameSeconds` until its
    // removing record is gone: the longest of them (the removal's start included) in seconds, or
    // a negative figure when `guardSeconds` of wall time passed first.
    double removeAndWait(const std::string& package, double frameSeconds, double guardSeconds) {
        using Clock = std::chrono::steady_clock;
        const std::filesystem::path record = lessonRemovingRecord(services.dataRoot, package);
        const auto start = Clock::now();
        auto before = start;
        lessons->removeLessonContents(package);
        double longest = std::chrono::duration<double>(Clock::now() - before).count();
        std::error_code ec;
        while (std::filesystem::exists(record, ec) || prefs.getString(PACKAGES_PREF) == package) {
            before = Clock::now();
            engine->tick(frameSeconds);
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double>(now - before).count());
            if (now - start > std::chrono::duration<double>(guardSeconds)) {
                std::fprintf(stderr, "lesson package %s not removed within %.0f s\n", package.c_str(),
                             guardSeconds);
                return -1;
            }
        }
        return longest;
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
