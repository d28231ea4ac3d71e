#pragma once

#include <functional>

#include "engine/component.h"

namespace wf {

class GameObject;

// A pressable object. The handler receives the object that carries the button, so a copied button
// (instantiate) reports its copy, never the original it was copied from.
class Button : public Cloneable<Button> {
  public:
    std::function<void(GameObject* pressed)> onClick;
    bool interactable = true;

    // Runs onClick with this button's object; does nothing when not interactable or unhandled.
    void click();
};

}  // namespace wf
