#include "home/cover_viewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/layout_group.h"
#include "engine/scroll_rect.h"
#include "home/cover_cache.h"
#include "home/ui_menu_icon.h"

namespace wf {

namespace {

// The viewport widened by its own width on either side: covers just out of view are decoded
// before a scroll brings them in.
Rect coversView(Rect viewport) {
    viewport.x -= viewport.width;
    viewport.width *= 3;
    return viewport;
}

}  // namespace

int CoverViewport::cellsOnFirstScreen(const GridLayout* grid, const ScrollRect* scroll) {
    if (!grid || !scroll)
        return std::numeric_limits<int>::max();
    const float pitch = grid->cellSize.x + grid->spacing.x;
    const Rect viewport = scroll->gameObject()->canvasRect();
    // The columns that update will find in view once the layout has placed them, and
    // no more: a cover asked for on a guess beyond them is decoded only to be let go of.
    const float reach = coversView(viewport).xMax() - viewport.x - grid->padding.left;
    const int columns = pitch > 0 ? std::max(1, static_cast<int>(std::ceil(reach / pitch))) : 1;
    return columns * std::max(1, grid->constraintCount);
}

void CoverViewport::filled(int64_t frame) {
    m_lastFillFrame = frame;
    m_view = {};
}

void CoverViewport::askAgainForCovers(GameObject* container) {
    if (!container)
        return;
    for (int i = 0; i < container->childCount(); ++i) {
        if (UIMenuIcon* icon = container->child(i)->getComponent<UIMenuIcon>())
            icon->askAgainForCover();
    }
}

void CoverViewport::update(GameObject* container, const ScrollRect* scroll, CoverCache* covers,
                           int64_t frame) {
    // Cells filled lately may not have been placed by a layout pass yet (one that runs between
    // frames is placed only at the end of the next one); until then their index decides.
    if (!container || !scroll || frame - m_lastFillFrame < 2)
        return;
    // The window grew: the covers in view are asked for again, to be decoded sharper.
    if (covers && covers->takeGrown())
        askAgainForCovers(container);
    const Rect viewport = scroll->gameObject()->canvasRect();
    const float contentX = container->canvasRect().x;
    if (viewport == m_view && contentX == m_contentX)
        return;
    m_view = viewport;
    m_contentX = contentX;
    const Rect view = coversView(viewport);
    for (int i = 0; i < container->childCount(); ++i) {
        GameObject* cell = container->child(i);
        if (!cell->activeSelf())
            continue;
        if (UIMenuIcon* icon = cell->getComponent<UIMenuIcon>()) {
            const Rect r = cell->canvasRect();
            icon->setOnScreen(r.x < view.xMax() && r.xMax() > view.x);
        }
    }
}

}  // namespace wf
