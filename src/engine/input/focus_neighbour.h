#pragma once

namespace wf {

class GameObject;

enum class FocusDirection { Left, Right, Up, Down };

// Where an arrow key moves the keyboard focus from `current`: the nearest control that way, nearer
// along the arrow first and then nearer across it, so Right steps to the next cover in the row and
// Up from the grid to the tab above. The candidates are the focus chain and every control of a
// scroll view nothing covers, also those scrolled out of sight; from inside a scroll view the
// controls of its own content come first while one lies that way. The chain's first control when
// `current` is none or gone; null when no control lies that way (the focus then stays).
GameObject* focusNeighbour(GameObject* root, const GameObject* current, FocusDirection direction);

}  // namespace wf
