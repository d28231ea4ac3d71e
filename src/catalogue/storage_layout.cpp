/*
 * Turns the data root, the bucket's address and catalogue ids into the paths and URLs the app
 * uses. Most of it is pure text work; isInstalled looks at the disk, and the last two functions
 * read preferences. A reader id is split the same way for both sides, but the local folder gets
 * the cleaned name and the bucket URL the escaped original, so neither can be derived from the
 * other.
 */
#include "catalogue/storage_layout.h"

#include <filesystem>
#include <system_error>

#include "catalogue/naming_rules.h"
#include "platform/preferences.h"

namespace wf {

bool staysInside(std::string_view entry) {
    if (entry.empty())
        return false;
    const std::filesystem::path p(entry);
    if (p.has_root_name() || p.has_root_directory())
        return false;
    // Depth below the starting folder: "a/../b" runs 1, 0, 1 and passes, while "a/../../b" runs 1,
    // 0, -1 and fails.
    int depth = 0;
    for (const std::filesystem::path& part : p) {
        if (part == "..") {
            // Tested at each step, not at the end: "../a" would finish at 0 although it left the
            // folder.
            if (--depth < 0)
                return false;
        } else if (!part.empty() && part != ".") {
            // A trailing "/" yields an empty last part, which adds no depth, just like ".".
            ++depth;
        }
    }
    return true;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder gives the bare name; a "/" in front would make it absolute.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string manifestPath(std::string_view dataRoot) {
    return joinPath(dataRoot, MANIFEST_FILE_NAME);
}

std::string coversFolder(std::string_view dataRoot) {
    return joinPath(dataRoot, COVERS_FOLDER_NAME);
}

std::string manifestValidatorsPath(std::string_view dataRoot) {
    return manifestPath(dataRoot) + std::string(VALIDATORS_SUFFIX);
}

std::string coversValidatorsPath(std::string_view dataRoot) {
    return joinPath(dataRoot, COVERS_ARCHIVE_NAME) + std::string(VALIDATORS_SUFFIX);
}

std::string filesListPath(std::string_view folder) {
    return joinPath(folder, FILES_LIST_NAME);
}

std::string installingListPath(std::string_view folder) {
    return joinPath(folder, INSTALLING_LIST_NAME);
}

std::string removingListPath(std::string_view folder) {
    return joinPath(folder, REMOVING_LIST_NAME);
}

bool isInstalled(std::string_view folder) {
    // With an error_code a failed lookup returns false instead of throwing, so a missing folder
    // simply reads as not installed.
    std::error_code ec;
    return std::filesystem::is_regular_file(filesListPath(folder), ec) &&
           !std::filesystem::exists(installingListPath(folder), ec) &&
           !std::filesystem::exists(removingListPath(folder), ec);
}

std::string readerArchiveDownloadPath(std::string_view destination) {
    return joinPath(destination, READER_ARCHIVE_NAME);
}

std::optional<std::string> readerLocalPath(std::string_view readerId) {
    ReaderIdParts parts = splitReaderId(readerId);
    const std::string& level = parts.levelName;
    std::string reader = removeIllegalChars(parts.readerName);
    // Only the level needs the "." and ".." tests, because removeIllegalChars drops every dot from
    // the reader name and leaves those empty. A NUL is refused in both, since the system's path
    // calls stop reading there and would see a shorter name.
    bool levelUnsafe =
        level.empty() || level == "." || level == ".." || level.find('\0') != std::string::npos;
    bool readerUnsafe = reader.empty() || reader.find('\0') != std::string::npos;
    if (levelUnsafe || readerUnsafe)
        return std::nullopt;
    return level + "/" + reader;
}

std::optional<std::string> readerFolder(std::string_view dataRoot, std::string_view readerId) {
    auto local = readerLocalPath(readerId);
    if (!local)
        return std::nullopt;
    return joinPath(dataRoot, *local);
}

std::optional<std::string> readerFolderOfPage(std::string_view dataRoot, std::string_view pagePath) {
    const std::filesystem::path page = std::filesystem::path(pagePath).lexically_normal();
    // Both sides are normalised first, so a ".." in the page path is resolved before comparing.
    // With root "/data", the page "/data/L1/Book/p/1.html" becomes "L1/Book/p/1.html" and gives
    // "/data/L1/Book".
    const std::filesystem::path inside =
        page.lexically_relative(std::filesystem::path(dataRoot).lexically_normal());
    auto part = inside.begin();
    // Empty means no relative path exists, and must be tested before `*part` is read; ".." is
    // outside the root and "." is the root itself.
    if (inside.empty() || *part == ".." || *part == ".")
        return std::nullopt;
    const std::filesystem::path level = *part++;
    if (part == inside.end())
        return std::nullopt;
    const std::filesystem::path reader = *part++;
    // A folder alone is no page; something must lie inside the reader's folder.
    if (part == inside.end())
        return std::nullopt;
    return joinPath(dataRoot, (level / reader).string());
}

std::string manifestURL(std::string_view bucketURL) {
    return std::string(bucketURL) + "/" + std::string(MANIFEST_FILE_NAME);
}

std::string coversArchiveURL(std::string_view bucketURL) {
    return std::string(bucketURL) + "/" + std::string(COVERS_ARCHIVE_NAME);
}

std::string readerArchiveURL(std::string_view bucketURL, std::string_view readerId) {
    ReaderIdParts parts = splitReaderId(readerId);
    // Uses the uncleaned name: "L1/Who's There?" is fetched as "L1/Who's%20There%3F.zip" but lives
    // locally in "L1/Whos There".
    return std::string(bucketURL) + "/" + UrlEncode(parts.levelName + "/" + parts.readerName) + ".zip";
}

std::string bucketURLFromLocation(std::string_view location) {
    if (!location.empty() && location.back() == '/')
        location.remove_suffix(1);
    return std::string(location);
}

std::string builtInAssetURL(std::string_view assetsRoot, std::string_view relativePath, bool onAndroid) {
    std::string location = joinPath(assetsRoot, relativePath);
    return onAndroid ? location : "file://" + location;
}

std::string readerVersionKey(const ReaderData& reader) {
    // Must stay the bare id, because matchStoredReaderVerWithManifest looks the stored version up
    // under it.
    return reader.id.value_or(std::string());
}

std::string storedCoversSet(const Preferences& preferences) {
    return preferences.getString(std::string(PREF_COVERS), std::string());
}

int displayRows(const Preferences& preferences) {
    auto rows = preferences.getInt(std::string(PREF_DISPLAY_ROWS));
    return !rows || *rows == 1 ? 1 : 2;
}

}  // namespace wf
