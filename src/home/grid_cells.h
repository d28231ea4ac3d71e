#pragma once

#include <cstdint>
#include <functional>

#include <optional>
#include <vector>

#include "home/cover_viewport.h"
#include "services/callbacks.h"

namespace wf {

class DataTree;
class Effects;
struct HomeScreenParts;
class UIMenuIcon;

// The grid's cells for one level at a time: copied from the template cell as the level needs them,
// filled a frame's share at a time with their staggered entrances, the surplus hidden, and matched
// to the viewport so that only the cells near it hold their covers.
class GridCells {
  public:
    // Real-time budget of one frame's share of filling the grid, in seconds: a small share of a frame,
    // since each new cell costs about as much again in the same frame's layout and drawing.
    static constexpr double GRID_FILL_BUDGET = 0.004;

    // What one cell shows of one child of the level.
    using FillCell = std::function<void(UIMenuIcon& icon, const DataTree& level, const DataTree& item)>;

    // The template cell's parent; null in a scene without a grid.
    static GameObject* container(const HomeScreenParts& parts);
    // Stops the grid's scrolling and puts it back at its start.
    static void resetScroll(const HomeScreenParts& parts);

    // Shows `level` from its start: a fill under way and the entrances it started stop, surplus
    // cells are hidden, and this frame's share is filled by `fill`, their entrances run by `owner`.
    // True when the whole level is filled already.
    bool show(Effects& owner, const HomeScreenParts& parts, const DataTree& level, const FillCell& fill);
    // Each frame, before the step pass: the cells matched to the viewport, then the next share of
    // a fill under way. True in the frame that fill ends.
    bool update(Effects& owner, const HomeScreenParts& parts, const FillCell& fill);

  private:
    // Fills cells from `from` on until the frame's budget is spent; the index to go on from.
    int fillFrom(Effects& owner, const HomeScreenParts& parts, const DataTree& level, int from,
                 double started, const FillCell& fill);

    // A level whose cells are still being filled, over the frames that follow show.
    struct Fill {
        const DataTree* level;
        int next;
        double started;  // frame time of the show
        int64_t frame;   // and its frame, which has spent its budget on the fill already
    };
    std::optional<Fill> m_fill;
    std::vector<HaltFn> m_entrances;
    CoverViewport m_viewport;
};

}  // namespace wf
