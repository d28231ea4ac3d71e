// Extraction of a 500-entry archive through the ZIP adapter, against `unzip -q` on the same
// archive in the same run. Prints the ratio of the best times.
#include "platform/libzip_reader.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// 500 entries like a reader's: pages, pictures and sounds in a few folders, most compressed.
bool makeArchive(const std::filesystem::path& file, std::vector<std::string>& contents) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    contents.reserve(500);
    unsigned seed = 12345;
    for (int i = 0; i < 500; ++i) {
        const int folder = i / 50;
        if (i % 50 == 0) {
            zip_dir_add(archive, ("page" + std::to_string(folder) + "/").c_str(), 0);
            continue;
        }
        std::string data(static_cast<std::size_t>(4000 + (i * 397) % 60000), '\0');
        for (char& c : data) {
            seed = seed * 1103515245u + 12345u;
            // Half text-like (compressible), half noise, as pages and pictures are.
            c = (i % 2 == 0) ? static_cast<char>('a' + (seed >> 16) % 8) : static_cast<char>(seed >> 16);
        }
        contents.push_back(std::move(data));
        zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        const std::string name = "page" + std::to_string(folder) + "/file" + std::to_string(i) + ".bin";
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 i % 2 == 0 ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

}  // namespace

int main() {
    constexpr int RUNS = 5;
    const auto dir = std::filesystem::temp_directory_path() / "wf-zip-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<std::string> contents;
    if (!makeArchive(dir / "reader.zip", contents)) {
        std::fprintf(stderr, "cannot build the archive\n");
        return 1;
    }

    double bestAdapter = 1e9;
    double bestUnzip = 1e9;
    int failures = 0;
    std::size_t entryCount = 0;
    for (int run = 0; run < RUNS; ++run) {
        const auto adapterOut = dir / ("adapter" + std::to_string(run));
        const auto unzipOut = dir / ("unzip" + std::to_string(run));
        {
            const auto start = Clock::now();
            wf::LibzipReader reader;
            wf::ZipOpenResult opened = reader.openFile(dir / "reader.zip");
            if (!opened.archive) {
                std::fprintf(stderr, "%s\n", opened.error.c_str());
                return 1;
            }
            entryCount = opened.archive->entries().size();
            for (std::size_t i = 0; i < entryCount; ++i) {
                if (!opened.archive->extract(i, adapterOut).ok) {
                    ++failures;
                }
            }
            bestAdapter = std::min(bestAdapter, seconds(Clock::now() - start));
        }
        {
            const std::string command =
                "unzip -q '" + (dir / "reader.zip").string() + "' -d '" + unzipOut.string() + "'";
            const auto start = Clock::now();
            if (std::system(command.c_str()) != 0) {
                ++failures;
            }
            bestUnzip = std::min(bestUnzip, seconds(Clock::now() - start));
        }
    }
    std::filesystem::remove_all(dir);

    std::printf("zip: %zu entries, best of %d: adapter %.3f s, unzip -q %.3f s\n", entryCount, RUNS,
                bestAdapter, bestUnzip);
    std::printf("zip: adapter / unzip -q = %.2fx\n", bestAdapter / bestUnzip);
    if (failures != 0) {
        std::printf("zip: %d extractions failed\n", failures);
        return 1;
    }
    return 0;
}
