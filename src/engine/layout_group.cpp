/*
 * Computes sizes and positions for grids and for single rows or columns of active children. Sizing
 * runs first and fixes each child's extent; placing then takes the whole block from preferredSize,
 * shifts it by the alignment's share of the free space and walks the children in order. Offsets
 * are measured from the upper-left corner with y downwards, and placeAt turns them into anchored
 * positions. It reads the child's stored size, so takeControl must come before it.
 */
#include "engine/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/game_object.h"

namespace wf {
namespace {

std::vector<GameObject*> activeChildren(const GameObject& obj) {
    std::vector<GameObject*> out;
    for (int i = 0; i < obj.childCount(); ++i) {
        if (GameObject* c = obj.child(i); c->activeSelf())
            out.push_back(c);
    }
    return out;
}

// Anchors the child at its parent's upper-left corner, keeping its current extent.
void takeControl(GameObject& child, Vec2 size) {
    RectTransform& r = child.rect();
    // Both anchors on one point end any stretching, so `size` is the child's full extent from here
    // on.
    r.anchorMin = r.anchorMax = {0, 1};
    r.size = size;
}

// Puts the child's upper-left corner at `offset` from the parent's upper-left corner (y downwards).
void placeAt(GameObject& child, Vec2 offset) {
    RectTransform& r = child.rect();
    const Vec2 s = r.size;
    // The position is that of the pivot, with y upwards: a 100 x 40 child with pivot (0.5, 0.5) at
    // offset (10, 20) gets (60, -40).
    r.anchoredPosition = {offset.x + r.pivot.x * s.x, -offset.y - (1 - r.pivot.y) * s.y};
}

}  // namespace

std::pair<int, int> GridLayout::columnsAndRows(const GameObject& obj) const {
    const int n = static_cast<int>(activeChildren(obj).size());
    if (!fillRows) {
        const int rows = std::max(1, constraintCount);
        // Rounds up: 7 children in 3 rows take 3 columns. Without children the column count is 0.
        return {(n + rows - 1) / rows, rows};
    }
    int cols = constraintCount;
    if (cols <= 0) {
        const float inner = obj.rectSize().x - padding.left - padding.right;
        const float pitch = cellSize.x + spacing.x;
        // The last column needs no spacing after it, so one spacing is added before dividing:
        // inner width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3.
        cols = pitch > 0 ? static_cast<int>((inner + spacing.x) / pitch) : 1;
    }
    cols = std::max(1, cols);
    return {cols, std::max(1, (n + cols - 1) / cols)};
}

Vec2 GridLayout::preferredSize(const GameObject& obj) const {
    const auto [cols, rows] = columnsAndRows(obj);
    // Columns can be 0 for an empty grid, hence the max; rows are at least 1 in both modes.
    const float w =
        static_cast<float>(cols) * cellSize.x + static_cast<float>(std::max(0, cols - 1)) * spacing.x;
    const float h = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    return {padding.left + padding.right + w, padding.top + padding.bottom + h};
}

void GridLayout::sizeChildren(GameObject& obj) const {
    for (GameObject* c : activeChildren(obj))
        takeControl(*c, cellSize);
}

void GridLayout::placeChildren(GameObject& obj) const {
    const std::vector<GameObject*> children = activeChildren(obj);
    const auto [cols, rows] = columnsAndRows(obj);
    const Vec2 size = obj.rectSize();
    const Vec2 block = preferredSize(obj);
    const float offX = (size.x - block.x) * alignmentX(childAlignment);
    const float offY = (size.y - block.y) * alignmentFromTop(childAlignment);
    for (size_t i = 0; i < children.size(); ++i) {
        // Child 7 lands in column 2, row 1 with 3 rows, or with fillRows and 3 columns in column
        // 1, row 2.
        const int at = static_cast<int>(i);
        const int col = fillRows ? at % cols : at / rows;
        const int row = fillRows ? at / cols : at % rows;
        takeControl(*children[i], cellSize);
        placeAt(*children[i], {offX + padding.left + static_cast<float>(col) * (cellSize.x + spacing.x),
                               offY + padding.top + static_cast<float>(row) * (cellSize.y + spacing.y)});
    }
}

Vec2 LinearLayout::preferredSize(const GameObject& obj) const {
    const std::vector<GameObject*> children = activeChildren(obj);
    float main = 0, cross = 0;
    for (const GameObject* c : children) {
        const Vec2 s = c->rectSize();
        main += m_vertical ? s.y : s.x;
        cross = std::max(cross, m_vertical ? s.x : s.y);
    }
    // The guard matters because size() is unsigned: subtracting 1 from 0 would wrap to a huge
    // count.
    if (!children.empty())
        main += spacing * static_cast<float>(children.size() - 1);
    const float padX = padding.left + padding.right, padY = padding.top + padding.bottom;
    return m_vertical ? Vec2{padX + cross, padY + main} : Vec2{padX + main, padY + cross};
}

void LinearLayout::sizeChildren(GameObject& obj) const {
    const Vec2 size = obj.rectSize();
    const float innerCross =
        m_vertical ? size.x - padding.left - padding.right : size.y - padding.top - padding.bottom;
    for (GameObject* c : activeChildren(obj)) {
        Vec2 s = c->rectSize();
        // In a column 300 wide with 10 padding on either side, each child becomes 280 wide.
        if (expandCrossAxis)
            (m_vertical ? s.x : s.y) = innerCross;
        takeControl(*c, s);
    }
}

void LinearLayout::placeChildren(GameObject& obj) const {
    const Vec2 size = obj.rectSize();
    const Vec2 block = preferredSize(obj);
    const float ax = alignmentX(childAlignment), ay = alignmentFromTop(childAlignment);
    const float innerW = size.x - padding.left - padding.right;
    const float innerH = size.y - padding.top - padding.bottom;
    // `block` already includes the padding, so the difference is purely free space and the leading
    // padding is added once.
    float cursor =
        m_vertical ? padding.top + (size.y - block.y) * ay : padding.left + (size.x - block.x) * ax;
    for (GameObject* c : activeChildren(obj)) {
        // Reads the size afresh, since a child's own layout may have changed it after
        // sizeChildren.
        takeControl(*c, c->rectSize());
        const Vec2 s = c->rect().size;
        if (m_vertical) {
            placeAt(*c, {padding.left + (innerW - s.x) * ax, cursor});
            cursor += s.y + spacing;
        } else {
            placeAt(*c, {cursor, padding.top + (innerH - s.y) * ay});
            cursor += s.x + spacing;
        }
    }
}

}  // namespace wf
