#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

namespace wf {

class GameObject;

// Walks `path` down from `root`: names joined by "/", each the first child of that name, inactive
// ones included; "#N" is the child at index N (from 0). The object, never null; or which step
// failed and what was there instead.
Result<GameObject*> findByPath(GameObject* root, std::string_view path);
// The path that findByPath would take to `obj` by names (the root's own name is left out).
std::string pathOf(const GameObject* obj);

}  // namespace wf
