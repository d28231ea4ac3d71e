#pragma once

// The data folder of a cached start, shared by the window benches that start the program over a
// catalogue of many readers.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/storage_layout.h"
#include "home_screen.h"

namespace wf::bench {

// A data folder as an earlier run leaves it: the catalogue, its covers unpacked and recorded.
inline void prepareCachedStart(const std::filesystem::path& data,
                               const std::vector<std::filesystem::path>& covers, const std::string& catalogue,
                               int readers) {
    std::filesystem::create_directories(data);
    std::ofstream(data / "Manifest.json") << catalogue;
    writeCovers(covers, data / "Covers", readers);
    std::ofstream list(data / "Covers" / "files.txt");
    for (int i = 0; i < readers; ++i)
        list << coverName(covers, i) << "\n";
    // Without the covers' set the run would unpack them first and measure that instead.
    if (const Result<> stored =
            SqlitePreferences(data / "preferences.sqlite").setString(std::string(PREF_COVERS), "1");
        !stored)
        throw std::runtime_error(stored.error());
}

}  // namespace wf::bench
