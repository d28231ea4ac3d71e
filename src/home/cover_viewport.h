#pragma once

#include <cstdint>

#include "engine/math.h"

namespace wf {

class CoverCache;
class GameObject;
class GridLayout;
class ScrollRect;

// Which cells of the home screen's grid hold their covers: those near the viewport, which is
// widened by its own width on either side so covers just out of view are decoded before a scroll
// brings them in. The others show the placeholder and let go of their pictures.
class CoverViewport {
  public:
    // How many cells, from the first, are near enough to the viewport to hold their covers while
    // the grid is at its start.
    static int cellsOnFirstScreen(const GridLayout* grid, const ScrollRect* scroll);
    // Cells were filled in frame `frame`: they are matched again once the layout has placed them.
    void filled(int64_t frame);
    // Cells of `container` near the viewport of `scroll` hold their covers, the others let go of
    // them; only when the grid has moved or changed since the last match. When `covers` says the
    // window grew, every cell asks for its cover again, to be decoded sharper.
    void update(GameObject* container, const ScrollRect* scroll, CoverCache* covers, int64_t frame);
    // Every cell of `container` that holds its cover asks the cache for it again.
    static void askAgainForCovers(GameObject* container);

  private:
    int64_t m_lastFillFrame = -1;
    Rect m_view;  // the viewport as the cells' covers were last matched against it
    float m_contentX = 0;
};

}  // namespace wf
