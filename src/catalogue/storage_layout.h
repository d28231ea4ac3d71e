#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/reader_data.h"

namespace wf {

class Preferences;

// Names of the files and folders the app keeps, locally and in the bucket.
inline constexpr std::string_view MANIFEST_FILE_NAME = "Manifest.json";
// The largest catalogue taken, from the bucket or built in: a reader's record is a few hundred
// bytes, so this holds tens of thousands of readers, while a reply without end cannot fill the
// memory (the text is parsed whole, at several times its size).
inline constexpr std::uint64_t MANIFEST_MAX_BYTES = 16ull << 20;
// The start waits for the bucket's catalogue: one dripping in past this is given up.
inline constexpr int MANIFEST_MAX_SECONDS = 120;
inline constexpr std::string_view COVERS_ARCHIVE_NAME = "Covers.zip";
inline constexpr std::string_view COVERS_FOLDER_NAME = "Covers";
inline constexpr std::string_view FILES_LIST_NAME = "files.txt";
inline constexpr std::string_view READER_ARCHIVE_NAME = "readerArchive.zip";
inline constexpr std::string_view VALIDATORS_SUFFIX = ".validators";
// The records of a change to a folder that is under way, so that a start after a crash can finish
// it: what an installation may have written so far (while it exists the folder is not installed),
// and what a removal still has to delete (files.txt renamed, the first step of a removal).
inline constexpr std::string_view INSTALLING_LIST_NAME = "installing.txt";
inline constexpr std::string_view REMOVING_LIST_NAME = "removing.txt";

// Preference keys. Each reader's installed version is stored under its id (readerVersionKey).
inline constexpr std::string_view PREF_COVERS = "Covers";
inline constexpr std::string_view PREF_DISPLAY_ROWS = "displayRows";
// The value of PREF_COVERS after the built-in cover archive was unpacked.
inline constexpr std::string_view BUILT_IN_COVERS_SET = "1";

// Joins with "/", without doubling a separator the folder already ends with.
std::string joinPath(std::string_view folder, std::string_view name);

// True when a relative name from outside (an archive's entry, a line of a file list) names
// something below its folder, judged by the words alone: not empty, not absolute, and no ".." that
// climbs above where it started. Lists come from archives, which must not reach files elsewhere
// by naming "../x" or "/x".
bool staysInside(std::string_view entry);

// Under the persistent data root.
std::string manifestPath(std::string_view dataRoot);
std::string coversFolder(std::string_view dataRoot);
// The validators of the bucket's reply that the cached Manifest.json and the unpacked covers came
// from, so the next start can ask whether they are still current.
std::string manifestValidatorsPath(std::string_view dataRoot);
std::string coversValidatorsPath(std::string_view dataRoot);
// The list of what an installation put into `folder`; the folder counts as installed while it exists.
std::string filesListPath(std::string_view folder);
std::string installingListPath(std::string_view folder);
std::string removingListPath(std::string_view folder);
// Installed: files.txt is there and no installation or removal of the folder is under way. What
// the grid shows comes from this, so a change cut short never shows as installed.
bool isInstalled(std::string_view folder);
// Where an archive lies while it downloads into `destination`.
std::string readerArchiveDownloadPath(std::string_view destination);

// level name + "/" + removeIllegalChars(reader name). The level name comes from the catalogue
// unchanged, so one that would leave the data root or land on it ("", ".", ".."), or a reader name
// that cleans down to nothing, gives no folder at all.
std::optional<std::string> readerLocalPath(std::string_view readerId);
std::optional<std::string> readerFolder(std::string_view dataRoot, std::string_view readerId);
// The reader folder (dataRoot/LEVEL/READER) that holds the page at `pagePath`, at any depth inside
// it; empty when the page lies elsewhere.
std::optional<std::string> readerFolderOfPage(std::string_view dataRoot, std::string_view pagePath);

// In the bucket. `bucketURL` has no trailing "/".
std::string manifestURL(std::string_view bucketURL);
std::string coversArchiveURL(std::string_view bucketURL);
std::string readerArchiveURL(std::string_view bucketURL, std::string_view readerId);
// The bucket-URL service's `location` with one trailing "/" cut.
std::string bucketURLFromLocation(std::string_view location);

// A file of the built-in assets, always read through the HTTP client: on Android the asset
// location already is a URL; elsewhere it is a local path and gets "file://" in front.
std::string builtInAssetURL(std::string_view assetsRoot, std::string_view relativePath, bool onAndroid);

// Preference values as the app reads them.
std::string readerVersionKey(const ReaderData& reader);
// Absent reads as the empty text.
std::string storedCoversSet(const Preferences& preferences);
// 1 when absent or 1, otherwise 2.
int displayRows(const Preferences& preferences);

}  // namespace wf
