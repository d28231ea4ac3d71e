#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/reader_data.h"

namespace wf {

struct ReadersManifest;

// One node of the catalogue tree: the root, a level or a reader. Children keep the order in
// which their names first appeared; names match exactly (case-sensitive).
class DataTree {
  public:
    explicit DataTree(std::string a_name);
    // Children point at their parent, so a node is never copied; moving re-points them.
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;
    DataTree(DataTree&& other) noexcept;
    DataTree& operator=(DataTree&& other) noexcept;
    ~DataTree() = default;

    // Places `data` at its own id below this node.
    void add(const ReaderData& data);
    // Places `data` at `localPath` ("/"-separated; empty parts count) below this node. A later
    // reader at the same path replaces the earlier one.
    void add(const ReaderData& data, std::string_view localPath);

    DataTree& findOrCreateSubItem(std::string_view name);
    DataTree* findSubItem(std::string_view name);
    const DataTree* findSubItem(std::string_view name) const;
    // The node `add` places a reader at `localPath` on, or null.
    const DataTree* findPath(std::string_view localPath) const;

    // The names from the root down to this node, joined with " > ".
    std::string toString() const;

    std::string name;
    // Grown only through findOrCreateSubItem (and add), which keeps the look-up by name beside it.
    std::vector<std::unique_ptr<DataTree>> subItems;
    // A copy of the catalogue entry, so the tree never points into a manifest that may move.
    std::optional<ReaderData> readerData;
    DataTree* parent = nullptr;

  private:
    void adoptChildren();

    // The children by name, so a catalogue of thousands of readers is placed in n log n rather
    // than by a walk over a level's readers for each one.
    std::map<std::string, DataTree*, std::less<>> m_byName;
};

// The title of the tree's root; it shows nowhere on screen.
inline constexpr std::string_view ROOT_MENU_TITLE = "Wrenfold";

// The tree of levels and readers of a catalogue, in catalogue order.
DataTree buildDataTree(const ReadersManifest& manifest, std::string rootName = std::string(ROOT_MENU_TITLE));

}  // namespace wf
