/*
 * Collects named byte strings in a sorted map and writes them as one archive through libzip.
 * addFile only checks and stores; write derives the folder entries, then sets compression,
 * permissions and time for each entry. libzip reads the stored bytes as late as zip_close, so they
 * must stay in place until then.
 */
#include "zip_writer.h"

#include <zip.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace wf {

namespace {

// 2024-01-01 00:00:00 in MS-DOS form. Set directly rather than from a time_t, which libzip would
// convert through the local time zone.
constexpr zip_uint16_t DOS_TIME = 0;
// The year counts from 1980 and sits above bit 9, the month above bit 5, the day below: 44 * 512 +
// 32 + 1 = 22561.
constexpr zip_uint16_t DOS_DATE = ((2024 - 1980) << 9) | (1 << 5) | 1;
// Unix modes belong in the upper 16 bits of the external attributes. The "u" matters, as this
// value shifted by 16 does not fit a signed 32-bit int.
constexpr zip_uint32_t FILE_MODE = 0100644u << 16;
constexpr zip_uint32_t FOLDER_MODE = 040755u << 16;

bool alreadyCompressed(const std::string& name) {
    return name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg");
}

}  // namespace

// A trailing "/" is kept for the folder entries that write makes itself. Adding a name again
// replaces its earlier bytes.
void ZipWriter::addFile(const std::string& name, std::string bytes) {
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("..") != std::string::npos) {
        throw std::runtime_error("bad archive entry name: " + name);
    }
    m_files[name] = std::move(bytes);
}

void ZipWriter::write(const std::filesystem::path& target) const {
    // Folder names end with "/", so in byte order each folder sorts right before its contents.
    std::map<std::string, const std::string*> entries;
    for (const auto& [name, bytes] : m_files) {
        entries[name] = &bytes;
        // "a/b/c.png" yields "a/" and "a/b/". A null pointer marks a folder, and emplace leaves
        // one that is already there alone.
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            entries.emplace(name.substr(0, slash + 1), nullptr);
        }
    }

    if (entries.empty()) {
        // libzip writes no file at all for an empty archive.
        throw std::runtime_error("nothing to put into " + target.string());
    }
    // ZIP_EXCL makes zip_open fail on an existing file, so an old archive has to go first.
    std::filesystem::remove(target);
    int err = 0;
    zip_t* raw = zip_open(target.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    if (!raw) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string msg = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw std::runtime_error("cannot create " + target.string() + ": " + msg);
    }
    // If anything below throws, zip_discard drops the archive without writing it.
    std::unique_ptr<zip_t, decltype(&zip_discard)> za(raw, &zip_discard);
    auto check = [&](bool ok, const std::string& name) {
        if (!ok) {
            throw std::runtime_error("cannot add " + name + " to " + target.string() + ": " +
                                     zip_strerror(za.get()));
        }
    };

    for (const auto& [name, bytes] : entries) {
        zip_int64_t index;
        if (!bytes) {
            index = zip_dir_add(za.get(), name.c_str(), ZIP_FL_ENC_UTF_8);
            check(index >= 0, name);
            check(zip_file_set_external_attributes(za.get(), index, 0, ZIP_OPSYS_UNIX, FOLDER_MODE) == 0,
                  name);
        } else {
            zip_source_t* src = zip_source_buffer(za.get(), bytes->data(), bytes->size(), 0);
            check(src != nullptr, name);
            index = zip_file_add(za.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // libzip takes over the source only when zip_file_add succeeds; after a failure it
                // is still ours to free.
                zip_source_free(src);
                check(false, name);
            }
            const zip_int32_t method = alreadyCompressed(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
            check(zip_set_file_compression(za.get(), index, method, 9) == 0, name);
            check(zip_file_set_external_attributes(za.get(), index, 0, ZIP_OPSYS_UNIX, FILE_MODE) == 0, name);
        }
        check(zip_file_set_dostime(za.get(), index, DOS_TIME, DOS_DATE, 0) == 0, name);
    }
    if (zip_close(za.get()) != 0) {
        check(false, "the central directory");
    }
    // A successful zip_close has already freed the handle, so the pointer must let go of it or it
    // would be freed twice.
    za.release();
}

}  // namespace wf
