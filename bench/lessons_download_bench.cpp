// The peak memory of a lesson package download of a 100 MB archive on the lesson package browser
// (real engine, curl reading the archive from a file:// URL into memory, libzip, SQLite
// preferences), from the tap to the package listed, above what the process held before. Its
// reference does the least the same work can: the archive read into memory once and unpacked from
// those bytes, with the same reader. Interleaved pairs; the kernel's high-water mark is set back to
// the current size before each run.
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/app_config.h"
#include "engine/engine.h"
#include "engine/input_field.h"
#include "lessons/lesson_download.h"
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
#include "services/zip_unpacker.h"

namespace fs = std::filesystem;

namespace {

constexpr double FRAME = 1.0 / 60;
constexpr std::size_t ARCHIVE_BYTES = 100u << 20;
constexpr double GUARD_SECONDS = 120;
const std::string PACKAGE = "big-lesson";

// One stored entry of bytes that do not compress, so the archive is as large as what it holds.
bool writeArchive(const fs::path& file) {
    std::string bytes(ARCHIVE_BYTES, '\0');
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t added = source ? zip_file_add(archive, "big-lesson/clip.bin", source, 0) : -1;
    if (added < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(added), ZIP_CM_STORE, 0) < 0)
        return false;
    return zip_close(archive) == 0;
}

void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

long statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size())) * 1024;
    return 0;
}

// The growth of the peak resident size while `work` runs.
template <typename F>
double peakGrowth(F&& work) {
    resetPeakResident();
    const long before = statusBytes("VmRSS:");
    if (!work())
        return 0;
    return static_cast<double>(statusBytes("VmHWM:") - before);
}

// The download from the tap to the package listed; then the package is removed again.
bool download(wf::bench::LessonsBrowser& browser, const std::string& url) {
    browser.lessons->m_zipUrl->setText(url);
    browser.lessons->startDownload();
    const auto start = std::chrono::steady_clock::now();
    while (browser.prefs.getString(wf::PACKAGES_PREF) != PACKAGE) {
        browser.engine->tick(FRAME);
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(GUARD_SECONDS)) {
            std::fprintf(stderr, "lesson package not listed within %.0f s\n", GUARD_SECONDS);
            return false;
        }
    }
    return true;
}

// The archive read into memory once and unpacked from those bytes.
bool readAndUnpack(const fs::path& archive, const fs::path& dest) {
    std::ifstream in(archive, std::ios::binary);
    std::string bytes(fs::file_size(archive), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    wf::LibzipReader zip;
    auto opened = zip.openBytes(std::move(bytes));
    if (!opened)
        return false;
    wf::ZipUnpacker unpacker(std::move(*opened), dest.string(), nullptr);
    unpacker.runToEnd();
    return unpacker.stopReason().empty();
}

}  // namespace

int main() {
    const fs::path root =
        fs::temp_directory_path() / ("wf-lesson-download-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    if (!writeArchive(root / (PACKAGE + ".zip"))) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    const std::string url = "file://" + (root / (PACKAGE + ".zip")).string();
    int status = 0;
    std::vector<double> ratios, measuredMB;
    {
        wf::bench::LessonsBrowser browser(root / "data", FRAME);
        for (int pair = 0; pair < 5 && status == 0; ++pair) {
            const double measured = peakGrowth([&] { return download(browser, url); });
            if (browser.removeAndWait(PACKAGE, FRAME, GUARD_SECONDS) < 0)
                status = 1;
            fs::remove_all(root / "plain");
            const double reference =
                peakGrowth([&] { return readAndUnpack(root / (PACKAGE + ".zip"), root / "plain"); });
            if (measured <= 0 || reference <= 0) {
                status = 1;
                break;
            }
            ratios.push_back(measured / reference);
            measuredMB.push_back(measured / (1 << 20));
        }
    }
    if (status == 0) {
        wf::bench::row("peak memory, 100 MB lesson package download", "the archive read once and unpacked",
                       wf::bench::summarise(ratios), "< 2x: the body is never copied");
        const wf::bench::Ratio mb = wf::bench::summarise(measuredMB);
        std::printf("lesson download: peak above the start %.0f / %.0f / %.0f MB\n", mb.min, mb.median,
                    mb.max);
    }
    fs::remove_all(root);
    return status;
}
