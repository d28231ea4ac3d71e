#include "lessons/lesson_entry_rules.h"

#include <algorithm>
#include <filesystem>

#include "catalogue/naming_rules.h"
#include "catalogue/readers_manifest.h"
#include "catalogue/storage_layout.h"
#include "lessons/lesson_changes.h"
#include "services/text_files.h"

namespace wf {

namespace {

constexpr std::string_view PREFERENCES_FILE_PREFIX = "preferences.sqlite";
constexpr std::string_view FILES_LIST_SUFFIX = "_files.txt";
constexpr std::string_view INDEX_LIST_SUFFIX = "_index.txt";

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), isControl);
}

// `name` is the file beside `file` that keeps the validators of the reply it came from: a planted
// one would have the next start take a stale catalogue or covers for current.
bool isValidatorsOf(std::string_view name, std::string_view file) {
    return name.size() == file.size() + VALIDATORS_SUFFIX.size() && name.starts_with(file) &&
           name.ends_with(VALIDATORS_SUFFIX);
}

// `path` is `folder` or lies below it.
bool within(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::optional<std::string> packageNameRefusal(std::string_view name) {
    if (name.empty())
        return "the address names no file";
    if (name.find(',') != std::string_view::npos)
        return "its name holds a \",\", which the list of packages cannot hold";
    if (hasControl(name))
        return "its name holds a control character";
    // Never from an address (the name follows its last "/"), but a name read back from the
    // preferences is held to the same rules, and one with a "/" would reach another folder.
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos)
        return "its name is not a file name";
    return std::nullopt;
}

std::optional<std::string> lessonEntryRefusal(std::string_view storedName,
                                              const std::vector<std::string>& levelFolders) {
    if (hasControl(storedName))
        return "its name holds a control character";
    // Judged where it would land: "a/../Manifest.json" lands on the catalogue as surely as
    // "Manifest.json" does.
    std::string path = std::filesystem::path(storedName).lexically_normal().generic_string();
    while (path.starts_with("./"))
        path.erase(0, 2);
    if (path.ends_with('/'))
        path.pop_back();
    const std::string_view top = std::string_view(path).substr(0, path.find('/'));
    const bool atTop = top.size() == path.size();
    if (top == MANIFEST_FILE_NAME || top == COVERS_ARCHIVE_NAME || top == COVERS_FOLDER_NAME ||
        isValidatorsOf(top, MANIFEST_FILE_NAME) || isValidatorsOf(top, COVERS_ARCHIVE_NAME) ||
        top == LESSON_CHANGES_FOLDER || top.starts_with(PREFERENCES_FILE_PREFIX) ||
        (atTop && (top.ends_with(FILES_LIST_SUFFIX) || top.ends_with(INDEX_LIST_SUFFIX))))
        return "it would land on the app's own " + std::string(top);
    for (const std::string& folder : levelFolders)
        if (within(path, folder))
            return "it would land in the readers' level folder " + folder;
    return std::nullopt;
}

std::vector<std::string> catalogueLevelFolders(const std::string& dataRoot) {
    std::vector<std::string> folders;
    const Result<std::string> text = readTextFile(manifestPath(dataRoot));
    if (!text)
        return folders;
    const Result<ReadersManifest> manifest = ReadersManifest::fromJsonText(*text);
    if (!manifest)
        return folders;
    for (const ReaderData& reader : manifest->readers) {
        if (!reader.id || !readerLocalPath(*reader.id))
            continue;
        std::string level = splitReaderId(*reader.id).levelName;
        if (std::find(folders.begin(), folders.end(), level) == folders.end())
            folders.push_back(std::move(level));
    }
    return folders;
}

std::string withControlsShown(std::string_view text) {
    std::string shown(text);
    std::replace_if(shown.begin(), shown.end(), isControl, '?');
    return shown;
}

}  // namespace wf
