#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wf {

// One reader as the content folder describes it: where its files live and what its catalogue
// entry says.
struct ReaderSource {
    std::string level;
    std::string name;
    std::string folder;  // folder under content/readers/ (and under an update's readers/)
    std::string version;
    std::string cover;
    std::vector<std::string> resources;
    std::optional<std::vector<std::string>> includedResources;
    std::vector<std::string> resourceTargets;

    std::string id() const { return level + "/" + name; }
};

struct SiteLinks {
    std::string homeUrl;
    std::string termsUrl;
    std::string privacyUrl;
    std::string queriesEmail;
    std::string customerServiceEmail;
};

// The sample library: content/library.json, optionally with one update from content/updates/
// laid over it (new catalogue version, new reader versions, changed files).
struct Library {
    std::filesystem::path contentDir;
    SiteLinks site;
    std::string version;         // catalogue version served by the bucket
    std::string builtInVersion;  // catalogue version of the copy shipped in the built-in assets
    std::vector<ReaderSource> readers;
    // Folders whose files lie over a reader's own, last one wins; empty without an update.
    std::filesystem::path updateDir;

    // Folders that make up a reader's archive, lowest first.
    std::vector<std::filesystem::path> readerLayers(const ReaderSource& reader) const;
};

// Reads the library; `update` names a folder under content/updates/ or is empty.
// Throws std::runtime_error with a message that names the file and the fault.
Library loadLibrary(const std::filesystem::path& contentDir, const std::string& update);

}  // namespace wf
