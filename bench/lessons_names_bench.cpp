// A lesson package of 4,000 and of 20,000 empty pages (below their lesson's top folder, so each
// also gives a root-level page name) on the lesson package browser, from the tap until the archive
// is opened, every name it may write is recorded and its first entry is unpacked (real engine on
// the steady clock, curl reading the archive from a file:// URL, libzip, SQLite preferences, a
// worker for the background work, a data folder on disk): the longest frame, against the 16.7 ms
// frame budget, and against the same names resolved one by one against the data folder, a query of
// the disk per name, as the frame that opened the archive once did. Interleaved pairs; each
// download is cancelled then, and the longest frame of its undo is shown beside, against the budget
// and against the same undo done in one frame, as it was before it went to the disk thread. The
// same for the removal of a listed package of those pages: its longest frame from the tap to its
// record gone, against the budget and against its files deleted in one frame.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fstream>

#include "engine/input_field.h"
#include "engine/log.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "lessons/main_o.h"
#include "lessons_browser.h"
#include "paired.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double FRAME_BUDGET = 1.0 / 60;
constexpr double GUARD_SECONDS = 120;
const std::string PACKAGE = "many-names";

std::vector<std::string> entryNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("lesson/level_" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".html");
    return names;
}

bool writeArchive(const fs::path& file, const std::vector<std::string>& names) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const std::string& name : names) {
        zip_source_t* source = zip_source_buffer(archive, nullptr, 0, 0);
        if (!source || zip_file_add(archive, name.c_str(), source, 0) < 0)
            return false;
    }
    return zip_close(archive) == 0;
}

struct DownloadFrames {
    // Seconds; 0 when the guard ended it.
    double toUnpacking = 0;
    double undoing = 0;
};

// The longest frame from the download's start to the one that logs its first entry unpacked; the
// download is then cancelled, and the longest of its frames until its record is gone.
DownloadFrames downloadFrames(wf::bench::LessonsBrowser& browser, const std::string& url) {
    const fs::path record = wf::lessonInstallingRecord(browser.services.dataRoot, PACKAGE);
    browser.lessons->m_zipUrl->setText(url);
    browser.lessons->startDownload();
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    double dt = FRAME_BUDGET;
    DownloadFrames frames;
    auto guarded = [&] {
        if (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(GUARD_SECONDS))
            return true;
        std::fprintf(stderr, "lesson package not unpacking and undone within %.0f s\n", GUARD_SECONDS);
        return false;
    };
    static wf::MemorySink* const logged = wf::Log::addSink<wf::MemorySink>();
    logged->clear();
    bool unpacking = false;
    while (!unpacking) {
        const auto before = std::chrono::steady_clock::now();
        browser.engine->tick(dt);
        const auto now = std::chrono::steady_clock::now();
        frames.toUnpacking =
            std::max(frames.toUnpacking, std::chrono::duration<double>(now - before).count());
        unpacking = logged->contains("unzipped ");
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!guarded())
            return {};
    }
    browser.lessons->cancelDownload();
    while (fs::exists(record)) {
        frames.undoing =
            std::max(frames.undoing, wf::bench::timed([&] { browser.engine->tick(FRAME_BUDGET); }));
        if (!guarded())
            return {};
    }
    return frames;
}

// Seconds the names take resolved one by one: every entry and the page it gives joined to the
// data folder through its links, and looked up on the disk.
double resolvedOneByOne(const std::string& root, const std::vector<std::string>& entries) {
    std::size_t fresh = 0;
    const double seconds = wf::bench::timed([&] {
        auto resolve = [&](const std::string& name) {
            std::error_code ec;
            const std::optional<std::string> path = wf::pathInsideRoot(root, name);
            fresh += path && !fs::exists(fs::symlink_status(*path, ec));
        };
        for (const std::string& entry : entries) {
            resolve(entry);
            if (const std::optional<std::string> page = wf::rootLevelPageName(entry))
                resolve(*page);
        }
    });
    return fresh == 2 * entries.size() ? seconds : 0;
}

// Every entry and the root-level page it gives, as the package's list names them.
std::vector<std::string> packageFiles(const std::vector<std::string>& entries) {
    std::vector<std::string> files = entries;
    for (const std::string& entry : entries)
        if (const std::optional<std::string> page = wf::rootLevelPageName(entry))
            files.push_back(*page);
    return files;
}

// The files on disk, empty, as the download leaves them (without its syncs, which only the download
// needs); false when one cannot be made.
bool makeFiles(const fs::path& data, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code ec;
        fs::create_directories((data / file).parent_path(), ec);
        std::ofstream out(data / file);
        if (!out)
            return false;
    }
    return true;
}

// Seconds the undo of an installation that recorded `files` takes in one go, as one frame did it.
double undoInOneGo(wf::bench::LessonsBrowser& browser, const std::vector<std::string>& files) {
    const fs::path data = browser.services.dataRoot;
    if (!makeFiles(data, files) || !wf::recordLessonInstalling(data.string(), PACKAGE, files))
        return 0;
    const double seconds = wf::bench::timed([&] { wf::undoLessonInstalling(browser.services, PACKAGE); });
    return fs::exists(wf::lessonInstallingRecord(data.string(), PACKAGE)) ? 0 : seconds;
}

// The longest frame of the removal of a listed package of `files`, from the tap to its record gone.
double removalFrames(wf::bench::LessonsBrowser& browser, const std::vector<std::string>& files) {
    const fs::path data = browser.services.dataRoot;
    if (!makeFiles(data, files) ||
        !wf::writeToTextFile(files, (data / wf::packageFilesList(PACKAGE)).string()) ||
        !browser.prefs.setString(wf::PACKAGES_PREF, PACKAGE))
        return 0;
    const double longest = browser.removeAndWait(PACKAGE, FRAME_BUDGET, GUARD_SECONDS);
    return fs::exists(data / files.front()) ? 0 : longest;
}

// Seconds the same files take deleted in one go, as the frame of the removal did it.
double removalInOneGo(const fs::path& data, const std::vector<std::string>& files) {
    if (!makeFiles(data, files))
        return 0;
    const double seconds = wf::bench::timed([&] { wf::deleteLessonFiles(data.string(), files); });
    return fs::exists(data / files.front()) ? 0 : seconds;
}

bool pairsFor(const fs::path& root, int count) {
    const std::vector<std::string> entries = entryNames(count);
    const fs::path archive = root / std::to_string(count) / (PACKAGE + ".zip");
    fs::create_directories(archive.parent_path());
    if (!writeArchive(archive, entries)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return false;
    }
    const std::string url = "file://" + archive.string();
    const fs::path data = root / ("data" + std::to_string(count));
    fs::create_directories(data);
    const std::vector<std::string> files = packageFiles(entries);
    std::vector<double> toBudget, toOneByOne, undoing, undoToOneGo, undoOneGo, removing, removalToOneGo,
        removalOneGo;
    {
        wf::bench::LessonsBrowser browser(data, FRAME_BUDGET);
        for (int pair = 0; pair < 5; ++pair) {
            const DownloadFrames frames = downloadFrames(browser, url);
            const double reference = resolvedOneByOne(data.string(), entries);
            const double undoReference = undoInOneGo(browser, files);
            const double removal = removalFrames(browser, files);
            const double removalReference = removalInOneGo(data, files);
            if (frames.toUnpacking <= 0 || reference <= 0 || undoReference <= 0 || removal <= 0 ||
                removalReference <= 0)
                return false;
            toBudget.push_back(frames.toUnpacking / FRAME_BUDGET);
            toOneByOne.push_back(frames.toUnpacking / reference);
            undoing.push_back(frames.undoing / FRAME_BUDGET);
            undoToOneGo.push_back(frames.undoing / undoReference);
            undoOneGo.push_back(undoReference / FRAME_BUDGET);
            removing.push_back(removal / FRAME_BUDGET);
            removalToOneGo.push_back(removal / removalReference);
            removalOneGo.push_back(removalReference / FRAME_BUDGET);
        }
    }
    const std::string measure = "longest frame from the tap to the names of a lesson package of " +
                                std::to_string(count) + " empty pages recorded and unpacking, on disk";
    wf::bench::row(measure, "16.7 ms frame budget", wf::bench::summarise(toBudget), "<= 1.0x");
    wf::bench::row(measure, "its names resolved one by one against the data folder",
                   wf::bench::summarise(toOneByOne), "none set");
    const std::string pages = std::to_string(count) + " empty pages, on disk";
    const std::string undo = "longest frame undoing that download after a cancel, " + pages;
    const std::string undoBefore = "the same undo in one frame (before), " + pages;
    wf::bench::row(undo, "16.7 ms frame budget", wf::bench::summarise(undoing), "<= 1.0x");
    wf::bench::row(undo, undoBefore, wf::bench::summarise(undoToOneGo), "none set");
    wf::bench::row(undoBefore, "16.7 ms frame budget", wf::bench::summarise(undoOneGo), "none set");
    const std::string removal = "longest frame removing a listed lesson package of " + pages;
    const std::string removalBefore = "its files deleted in one frame (before), " + pages;
    wf::bench::row(removal, "16.7 ms frame budget", wf::bench::summarise(removing), "<= 1.0x");
    wf::bench::row(removal, removalBefore, wf::bench::summarise(removalToOneGo), "none set");
    wf::bench::row(removalBefore, "16.7 ms frame budget", wf::bench::summarise(removalOneGo), "none set");
    return true;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-lesson-names-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const bool ended = pairsFor(root, 4000) && pairsFor(root, 20000);
    fs::remove_all(root);
    return ended ? 0 : 1;
}
