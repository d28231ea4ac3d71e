#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

class DataTree;
struct ReaderData;

// What a level of the catalogue holds on this device, for the Library page: the readers
// installed (with the room their files take and the listed files that have gone missing) and
// those that are not. Derived from the files on disk alone, like the grid.
struct LibraryReader {
    std::string levelName;
    std::string itemName;
    std::string folder;
    const ReaderData* data = nullptr;
    std::uint64_t bytesOnDisk = 0;
    // Files that files.txt lists but the folder no longer has.
    std::vector<std::string> missing;
    std::string id() const { return levelName + "/" + itemName; }
};

struct LibraryLevel {
    std::string name;
    std::vector<LibraryReader> installed;
    std::vector<LibraryReader> notInstalled;
    std::uint64_t bytesOnDisk() const;
};

// Every level of the catalogue tree `root`, in catalogue order, against the folders under
// `dataRoot`. Readers without a folder of their own (a name that cleans to nothing) are left out.
std::vector<LibraryLevel> libraryLevels(const DataTree& root, const std::string& dataRoot);

// The two halves of libraryLevels, for a screen that reads the disk away from its frames:
// the catalogue's readers with their folders, from the tree alone (every one in `notInstalled`),
// then the disk read for the levels the first gave. The second touches nothing but what it is
// handed.
std::vector<LibraryLevel> catalogueLevels(const DataTree& root, const std::string& dataRoot);
std::vector<LibraryLevel> measureLevels(std::vector<LibraryLevel> levels);

// "1.2 MB", "340 KB", "2.5 GB": a size as a grown-up reads it.
std::string readableSize(std::uint64_t bytes);

}  // namespace wf
