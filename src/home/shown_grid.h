#pragma once

#include <string>

#include "home/reader_pages.h"

namespace wf {

class DataTree;
class GameObject;
class UIMenuIcon;

// One level as the grid shows it at this moment, for what marks or looks up its cells.
struct ShownGrid {
    // Null before the first level is shown.
    const DataTree* level = nullptr;
    // The cells, in the level's order; null in a scene without a grid.
    GameObject* container = nullptr;
    int contentKind = CONTENT_READERS;
    bool deleteMode = false;

    // The cell that shows this reader (level name + "/" + reader name); null when the level shown
    // does not hold it.
    UIMenuIcon* cellShowing(const std::string& readerId) const;
};

}  // namespace wf
