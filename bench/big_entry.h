#pragma once

// The one large entry the unpacking benches install: 100 MB, either text that deflates well (the
// inflating path) or noise stored as it is (the copying path), the same bytes on every run.
#include <zip.h>

#include <filesystem>
#include <string>

namespace wf::bench {

inline constexpr const char* BIG_ENTRY = "media/big.bin";

// Adds BIG_ENTRY to the archive at `archiveFile`, opened with `openFlags` (ZIP_CREATE |
// ZIP_TRUNCATE for a new archive, 0 to append to one); false when it cannot be written.
inline bool addBigEntry(const std::filesystem::path& archiveFile, int openFlags, bool deflated) {
    int error = 0;
    zip_t* archive = zip_open(archiveFile.c_str(), openFlags, &error);
    if (archive == nullptr)
        return false;
    std::string data(100u << 20, '\0');
    unsigned seed = 99;
    for (char& c : data) {
        seed = seed * 1103515245u + 12345u;
        c = deflated ? static_cast<char>('a' + (seed >> 16) % 12) : static_cast<char>(seed >> 16);
    }
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, BIG_ENTRY, source, 0);
    if (index < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    return zip_close(archive) == 0;
}

}  // namespace wf::bench
