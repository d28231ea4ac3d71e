// A lesson package over a data folder that holds the catalogue of 10,000 readers (ten levels, about
// 1.7 MB): from the tap until the package is listed, its pages made, the longest frame against the
// 16.7 ms frame budget and against the catalogue read and parsed once in one go, as the frame that
// started the unpacking did before (and the frame that started the pages once more). Then a lesson
// screen started over the leftover of a download killed half-way, a record of 4,000 pages on disk:
// the longest frame from the screen's start until the record is gone, against the budget and
// against the same finishing done in one go, as the start frame did it. Real engine on the steady
// clock, curl reading the archive from a file:// URL, libzip, SQLite preferences, a worker for the
// background work, a data folder on disk; interleaved pairs.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/input_field.h"
#include "lessons/lesson_changes.h"
#include "lessons/lesson_entry_rules.h"
#include "lessons/lesson_packages.h"
#include "lessons/lesson_paths.h"
#include "lessons/main_o.h"
#include "lessons_browser.h"
#include "paired.h"
#include "platform/background_commit.h"
#include "services/text_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double FRAME_BUDGET = 1.0 / 60;
constexpr double GUARD_SECONDS = 120;
constexpr int LEVELS = 10, PER_LEVEL = 1000;
constexpr int PAIRS = 5;
const std::string PACKAGE = "start-lesson";

// The catalogue as the server hands it over, each reader with the fields it names.
std::string catalogueText() {
    std::string text = R"({"version":"7","coverszip":"Covers.zip","readers":[)";
    for (int l = 0; l < LEVELS; ++l)
        for (int i = 0; i < PER_LEVEL; ++i) {
            const std::string n = std::to_string(l * PER_LEVEL + i);
            if (l + i > 0)
                text += ",";
            text += R"({"id":"Level )" + std::to_string(l) + "/Reader " + n + R"(","cover":"c)" + n +
                    R"(.png","version":"3","title":"The reader numbered )" + n +
                    R"( of its level","description":"A short story in simple words."})";
        }
    return text + "]}";
}

// A small package: a few pages below the lesson's top folder, so each also gives a root-level page.
bool writeArchive(const fs::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    static const std::string page = "<html><body><a href=\"../next.html\">next</a></body></html>";
    for (int i = 0; i < 20; ++i) {
        const std::string name =
            "lesson/level_" + std::to_string(i % 4) + "/page" + std::to_string(i) + ".html";
        zip_source_t* source = zip_source_buffer(archive, page.data(), page.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, 0) < 0)
            return false;
    }
    return zip_close(archive) == 0;
}

bool guarded(std::chrono::steady_clock::time_point start, const char* what) {
    if (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(GUARD_SECONDS))
        return true;
    std::fprintf(stderr, "%s not done within %.0f s\n", what, GUARD_SECONDS);
    return false;
}

// The longest frame, in seconds, from the tap until the package is listed; 0 when the guard ended
// it. The package is removed again after it, for the next pair.
double downloadFrames(wf::bench::LessonsBrowser& browser, const std::string& url) {
    browser.lessons->m_zipUrl->setText(url);
    const auto start = std::chrono::steady_clock::now();
    double longest = wf::bench::timed([&] { browser.lessons->startDownload(); });
    while (browser.prefs.getString(wf::PACKAGES_PREF) != PACKAGE ||
           browser.lessons->downloads.downloading()) {
        longest = std::max(longest, wf::bench::timed([&] { browser.engine->tick(FRAME_BUDGET); }));
        if (!guarded(start, "the lesson package's download"))
            return 0;
    }
    return browser.removeAndWait(PACKAGE, FRAME_BUDGET, GUARD_SECONDS) < 0 ? 0 : longest;
}

// Seconds the frame that started the unpacking spent on the catalogue: read and parsed in one go.
double catalogueInOneGo(const fs::path& data) {
    std::size_t levels = 0;
    const double seconds =
        wf::bench::timed([&] { levels = wf::catalogueLevelFolders(data.string()).size(); });
    return levels == LEVELS ? seconds : 0;
}

// The leftover of a download killed half-way: `files` on disk, empty, recorded, not listed.
bool leaveUndo(const fs::path& data, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::error_code ec;
        fs::create_directories((data / file).parent_path(), ec);
        if (!std::ofstream(data / file))
            return false;
    }
    return static_cast<bool>(wf::recordLessonInstalling(data.string(), PACKAGE, files));
}

std::vector<std::string> undoFiles(int pages) {
    std::vector<std::string> files;
    for (int i = 0; i < pages; ++i)
        files.push_back("undone/level_" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".html");
    return files;
}

// The longest frame, in seconds, from a lesson screen's start (its scene built, its first frame)
// until the leftover record is gone; 0 when the guard ended it.
double startFrames(const fs::path& data, const std::vector<std::string>& files) {
    if (!leaveUndo(data, files))
        return 0;
    const fs::path record = wf::lessonInstallingRecord(data.string(), PACKAGE);
    const auto start = std::chrono::steady_clock::now();
    std::optional<wf::bench::LessonsBrowser> browser;
    double longest = wf::bench::timed([&] { browser.emplace(data, FRAME_BUDGET); });
    while (fs::exists(record) || wf::lessonChangesFinishing()) {
        longest = std::max(longest, wf::bench::timed([&] { browser->engine->tick(FRAME_BUDGET); }));
        if (!guarded(start, "the start's finishing"))
            return 0;
    }
    return fs::exists(data / files.front()) ? 0 : longest;
}

// Seconds the same start takes with the finishing in its frame, as it was: the screen started over
// a data folder without leftovers, then the finishing in one go.
double startInOneGo(const fs::path& data, const std::vector<std::string>& files) {
    if (!leaveUndo(data, files))
        return 0;
    wf::SqlitePreferences prefs(data / "preferences.sqlite");
    const double finishing = wf::bench::timed([&] { wf::finishLessonChangesOnDisk(data.string(), prefs); });
    if (fs::exists(data / files.front()))
        return 0;
    double screen = 0;
    {
        std::optional<wf::bench::LessonsBrowser> browser;
        screen = wf::bench::timed([&] { browser.emplace(data, FRAME_BUDGET); });
        // What the screen's own start hands to the disk thread ends before the next pair.
        wf::BackgroundCommit::waitAllFinished(GUARD_SECONDS);
    }
    return screen + finishing;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("wf-lesson-start-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path data = root / "data";
    fs::create_directories(data);
    std::ofstream(data / "Manifest.json") << catalogueText();
    const fs::path archive = root / (PACKAGE + ".zip");
    if (!writeArchive(archive)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f MB",
                  static_cast<double>(fs::file_size(data / "Manifest.json")) / 1e6);

    std::vector<double> downloadToBudget, downloadToParse, parseToBudget;
    {
        wf::bench::LessonsBrowser browser(data, FRAME_BUDGET);
        for (int pair = 0; pair < PAIRS; ++pair) {
            const double longest = downloadFrames(browser, "file://" + archive.string());
            const double parse = catalogueInOneGo(data);
            if (longest <= 0 || parse <= 0)
                return 1;
            downloadToBudget.push_back(longest / FRAME_BUDGET);
            downloadToParse.push_back(longest / parse);
            parseToBudget.push_back(parse / FRAME_BUDGET);
        }
    }
    const std::string catalogue = "a catalogue of 10,000 readers (" + std::string(megabytes) + ") on disk";
    const std::string download =
        "longest frame from the tap to a small lesson package listed, its pages made, " + catalogue;
    const std::string parse = "the catalogue read and parsed in one frame (before), " + catalogue;
    wf::bench::row(download, "16.7 ms frame budget", wf::bench::summarise(downloadToBudget), "<= 1.0x");
    wf::bench::row(download, parse, wf::bench::summarise(downloadToParse), "none set");
    wf::bench::row(parse, "16.7 ms frame budget", wf::bench::summarise(parseToBudget), "none set");

    const std::vector<std::string> files = undoFiles(4000);
    std::vector<double> startToBudget, startToOneGo, oneGoToBudget;
    for (int pair = 0; pair < PAIRS; ++pair) {
        const double longest = startFrames(data, files);
        const double oneGo = startInOneGo(data, files);
        if (longest <= 0 || oneGo <= 0)
            return 1;
        startToBudget.push_back(longest / FRAME_BUDGET);
        startToOneGo.push_back(longest / oneGo);
        oneGoToBudget.push_back(oneGo / FRAME_BUDGET);
    }
    const std::string leftover = "the undo of a download of 4,000 pages a kill left, " + catalogue;
    const std::string start = "longest frame of a lesson screen's start until it has finished " + leftover;
    const std::string before = "the same start with the finishing in its frame (before), " + leftover;
    wf::bench::row(start, "16.7 ms frame budget", wf::bench::summarise(startToBudget), "<= 1.0x");
    wf::bench::row(start, before, wf::bench::summarise(startToOneGo), "none set");
    wf::bench::row(before, "16.7 ms frame budget", wf::bench::summarise(oneGoToBudget), "none set");
    fs::remove_all(root);
    return 0;
}
