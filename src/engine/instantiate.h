#pragma once

namespace wf {

class GameObject;

// Deep copy of `original` with its children, components and behaviours, placed as the last child of
// `parent` (null = the root). The copy keeps the original's current state: name, active flags,
// transform (a zero scale too), rectangle and every component field. Refs that point at the
// original subtree (objects or components inside it) are pointed at the matching copies; Refs that
// point outside stay as they are. Behaviours of the copy start their own lifecycle: awake and
// onEnable run once the whole copy is in place, for the objects that are active in the hierarchy.
// Returns null for a null or destroyed original.
GameObject* instantiate(const GameObject* original, GameObject* parent = nullptr);

}  // namespace wf
