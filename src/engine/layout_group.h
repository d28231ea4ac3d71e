#pragma once

#include <utility>

#include "engine/alignment.h"
#include "engine/component.h"
#include "engine/math.h"

namespace wf {

class GameObject;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the active children of its object during the layout pass (frame step 6 and
// rebuildLayoutNow). A placed child gets anchors at its parent's upper-left corner; its pivot is
// respected, its scale and rotation are ignored (so pop-in effects do not move neighbours).
// Inactive children are skipped and left where they are.
class LayoutGroup : public Component {
  public:
    Padding padding;
    // Where the block of children sits when it is smaller than the rectangle.
    Alignment childAlignment = Alignment::UpperLeft;
    // Resize the object on its fixed (non-stretched) axes to the children's extent plus padding.
    bool fitToContents = false;

    // The size the children need, padding included.
    virtual Vec2 preferredSize(const GameObject& obj) const = 0;
    // Sizes the children that the group controls, before they are laid out themselves.
    virtual void sizeChildren(GameObject& obj) const { (void)obj; }
    // Sets the children's anchors and positions inside the object's current rectangle.
    virtual void placeChildren(GameObject& obj) const = 0;
};

// Cells of `cellSize` in `constraintCount` rows; children fill a column top to bottom, then the next
// column to the right, as a horizontally scrolling grid of covers needs. Child i sits in column
// i / constraintCount, row i % constraintCount.
//
// With `fillRows`, children fill a row left to right, then the next row down, as a vertically
// scrolling list of thumbnails needs: `constraintCount` is then the column count, or, when it is 0,
// as many columns as fit the object's width (at least one).
class GridLayout : public Cloneable<GridLayout, LayoutGroup> {
  public:
    int constraintCount = 1;
    bool fillRows = false;
    Vec2 cellSize{100, 100};
    Vec2 spacing{};

    Vec2 preferredSize(const GameObject& obj) const override;
    void sizeChildren(GameObject& obj) const override;
    void placeChildren(GameObject& obj) const override;
    // The columns and rows the active children take in `obj` now.
    std::pair<int, int> columnsAndRows(const GameObject& obj) const;
};

// Children in a row (horizontal) or a column (vertical), each keeping its own size, `spacing`
// apart. `expandCrossAxis` makes every child as wide (vertical) or tall (horizontal) as the inside
// of the rectangle.
class LinearLayout : public LayoutGroup {
  public:
    float spacing = 0;
    bool expandCrossAxis = false;

    Vec2 preferredSize(const GameObject& obj) const override;
    void sizeChildren(GameObject& obj) const override;
    void placeChildren(GameObject& obj) const override;

  protected:
    explicit LinearLayout(bool vertical) : m_vertical(vertical) {}

  private:
    bool m_vertical;
};

class HorizontalLayout : public Cloneable<HorizontalLayout, LinearLayout> {
  public:
    HorizontalLayout() : Cloneable(false) {}
};

class VerticalLayout : public Cloneable<VerticalLayout, LinearLayout> {
  public:
    VerticalLayout() : Cloneable(true) {}
};

}  // namespace wf
