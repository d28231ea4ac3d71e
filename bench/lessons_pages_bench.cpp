// A lesson package download with 2,000 pages below their lesson's top folder, on the lesson package
// browser (real engine on the steady clock, curl reading the archive from a file:// URL, libzip,
// SQLite preferences): the longest of the frames that make its root-level pages, against the same
// pages made in one go, as one frame made them before they were spread over frames (the same
// reading, rewriting and writing of every page); both, and the longest frame from the tap to the
// package listed, against the 16.7 ms frame budget.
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
#include "engine/log.h"
#include "lessons/lesson_packages.h"
#include "lessons/main_o.h"
#include "lessons_browser.h"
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

struct DownloadFrames {
    double longest = 0;  // seconds; 0 when the guard ended it
    // The longest of the frames that made root-level pages (logged "Write new file ").
    double longestMakingPages = 0;
    int count = 0, overBudget = 0;
};

// The frames from the download's start to the package listed.
DownloadFrames downloadFrames(wf::bench::LessonsBrowser& browser, const std::string& url) {
    browser.lessons->m_zipUrl->setText(url);
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    DownloadFrames frames;
    static wf::MemorySink* const logged = wf::Log::addSink<wf::MemorySink>();
    logged->clear();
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
        if (logged->contains("Write new file "))
            frames.longestMakingPages = std::max(frames.longestMakingPages, frame);
        logged->clear();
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

// Five interleaved pairs with the data folder under `data` and the archive at `url`; false when a
// download did not end. `where` names the folder in the rows.
bool pairsIn(const fs::path& data, const std::string& url, const std::string& where) {
    fs::create_directories(data);
    std::vector<double> ratios, pagesFrame, longest, oneGo;
    int frameCount = 0, overBudget = 0;
    {
        wf::bench::LessonsBrowser browser(data, FRAME_BUDGET);
        for (int pair = 0; pair < 5; ++pair) {
            const DownloadFrames frames = downloadFrames(browser, url);
            if (frames.longest <= 0)
                return false;
            const double reference = pagesInOneGo(data);
            ratios.push_back(frames.longestMakingPages / reference);
            pagesFrame.push_back(frames.longestMakingPages / FRAME_BUDGET);
            longest.push_back(frames.longest / FRAME_BUDGET);
            oneGo.push_back(reference / FRAME_BUDGET);
            frameCount += frames.count;
            overBudget += frames.overBudget;
            if (browser.removeAndWait(PACKAGE, FRAME_BUDGET, GUARD_SECONDS) < 0)
                return false;
        }
    }
    const std::string making = "longest frame making the pages of a 2,000-page lesson package, " + where;
    const std::string before = "the same pages made in one go (one frame before), " + where;
    wf::bench::row(making, before, wf::bench::summarise(ratios), "< 1.0x");
    wf::bench::row(making, "16.7 ms frame budget", wf::bench::summarise(pagesFrame), "<= 1.0x");
    wf::bench::row(before, "16.7 ms frame budget", wf::bench::summarise(oneGo), "none set");
    wf::bench::row("longest frame of the whole download, from the tap to the package listed, " + where,
                   "16.7 ms frame budget", wf::bench::summarise(longest), "<= 1.0x");
    std::printf("lesson download frames, %s: %d, %d of them over the budget\n", where.c_str(), frameCount,
                overBudget);
    return true;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-lessons-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    if (!writeArchive(root / (PACKAGE + ".zip"))) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    const std::string url = "file://" + (root / (PACKAGE + ".zip")).string();
    // Every entry and page lands durably (flushed to the disk), and each frame writes at least one,
    // so on a busy disk one flush alone can outlast the budget; in a memory-backed folder syncing
    // costs nothing and the rows show the spread work itself.
    bool ended = pairsIn(root / "data", url, "on disk");
    const fs::path memory = "/dev/shm/wf-lessons-bench-" + std::to_string(::getpid());
    if (fs::is_directory("/dev/shm")) {
        ended = pairsIn(memory / "data", url, "memory-backed folder") && ended;
        fs::remove_all(memory);
    } else {
        std::printf("lessons: no memory-backed folder at /dev/shm; its rows are left out\n");
    }
    fs::remove_all(root);
    return ended ? 0 : 1;
}
