// The longest frame of a lesson package download with 2,000 pages below their lesson's top folder,
// on the lesson package browser (real engine on the steady clock, curl reading the archive from a
// file:// URL, libzip, SQLite preferences), from the tap to the package listed. Its reference is
// the same pages made in one go, as one frame made them before they were spread over frames: the
// same reading, rewriting and writing of every page. Both against the 16.7 ms frame budget too.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "engine/input_field.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "paired.h"
#include "platform/curl_http_client.h"
#include "platform/libzip_reader.h"
#include "platform/poll_hooks.h"
#include "platform/sqlite_preferences.h"
#include "scenes/lessons_scene.h"
#include "services/app_services.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double FRAME_BUDGET = 1.0 / 60;
constexpr int PAGES = 2000;
constexpr double GUARD_SECONDS = 120;
const std::string PACKAGE = "many-pages";

// Pages of a couple of kilobytes with the links a lesson page has, two folders below the top.
bool writeArchive(const fs::path& file) {
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "<p><img src=\"pic" + std::to_string(i) + ".png\"> <a href=\"next.html\">next</a></p>\n";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (int i = 0; i < PAGES; ++i) {
        const std::string name =
            "lesson/level_" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".html";
        zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, 0) < 0)
            return false;
    }
    return zip_close(archive) == 0;
}

struct Browser {
    explicit Browser(const fs::path& data) : prefs(data / "preferences.sqlite"), services(config) {
        services.dataRoot = data.string();
        services.http = &http;
        services.zip = &zip;
        services.preferences = &prefs;
        engine = std::make_unique<wf::Engine>(nullptr, 1);
        wf::attachPollHooks(*engine, &http, nullptr);
        lessons = wf::buildLessonsScene(*engine, services);
        engine->tick(FRAME_BUDGET);
    }

    wf::AppConfig config;
    wf::CurlHttpClient http;
    wf::LibzipReader zip;
    wf::SqlitePreferences prefs;
    wf::AppServices services;
    std::unique_ptr<wf::Engine> engine;
    wf::MainO* lessons = nullptr;
};

struct DownloadFrames {
    double longest = 0;  // seconds; 0 when the guard ended it
    int count = 0, overBudget = 0;
};

// The frames from the download's start to the package listed.
DownloadFrames downloadFrames(Browser& browser, const std::string& url) {
    browser.lessons->m_zipUrl->setText(url);
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    DownloadFrames frames;
    double dt = FRAME_BUDGET;
    bool started = false;
    while (browser.prefs.getString(wf::PACKAGES_PREF) != PACKAGE) {
        const auto before = std::chrono::steady_clock::now();
        if (!started) {
            browser.lessons->startDownload();
            started = true;
        }
        browser.engine->tick(dt);
        const auto now = std::chrono::steady_clock::now();
        const double frame = std::chrono::duration<double>(now - before).count();
        frames.longest = std::max(frames.longest, frame);
        ++frames.count;
        frames.overBudget += frame > FRAME_BUDGET;
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (std::chrono::duration<double>(now - start).count() > GUARD_SECONDS) {
            std::fprintf(stderr, "lesson package not listed within %.0f s\n", GUARD_SECONDS);
            return {};
        }
    }
    return frames;
}

// Seconds the same pages take in one go, over the entries just unpacked (rewriting the copies the
// download made, as the package's own).
double pagesInOneGo(const fs::path& data) {
    const std::vector<std::string> files =
        wf::readTextFileToList((data / (PACKAGE + "_files.txt")).string()).valueOr({});
    const std::vector<std::string> pages =
        wf::readTextFileToList((data / (PACKAGE + "_index.txt")).string()).valueOr({});
    std::vector<std::string> entries;
    std::copy_if(files.begin(), files.end(), std::back_inserter(entries), [&](const std::string& f) {
        return std::find(pages.begin(), pages.end(), f) == pages.end();
    });
    return wf::bench::timed([&] { wf::MainO::autoGenerateRootLevelHtmls(data.string(), entries, pages); });
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-lessons-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    if (!writeArchive(root / (PACKAGE + ".zip"))) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    const std::string url = "file://" + (root / (PACKAGE + ".zip")).string();
    int status = 0;
    std::vector<double> ratios, spread, oneGo;
    {
        Browser browser(root / "data");
        for (int pair = 0; pair < 5; ++pair) {
            const DownloadFrames frames = downloadFrames(browser, url);
            const double longest = frames.longest;
            if (longest <= 0) {
                status = 1;
                break;
            }
            const double reference = pagesInOneGo(root / "data");
            ratios.push_back(longest / reference);
            spread.push_back(longest / FRAME_BUDGET);
            oneGo.push_back(reference / FRAME_BUDGET);
            // Each frame writes at least one page, and a page lands durably (flushed to the disk), so
            // on a busy disk one flush alone can outlast the budget.
            std::printf("download frames: %d, %d of them over the budget\n", frames.count, frames.overBudget);
            browser.lessons->removeLessonContents(PACKAGE);
        }
    }
    wf::bench::row("longest frame of a 2,000-page lesson download, pages over frames",
                   "the same pages made in one go (one frame before)", wf::bench::summarise(ratios),
                   "< 1.0x");
    wf::bench::row("longest frame of a 2,000-page lesson download, pages over frames", "16.7 ms frame budget",
                   wf::bench::summarise(spread), "<= 1.0x");
    wf::bench::row("the same pages made in one go (one frame before)", "16.7 ms frame budget",
                   wf::bench::summarise(oneGo), "none set");
    fs::remove_all(root);
    return status;
}
