#include "engine/button.h"

namespace wf {

void Button::click() {
    if (!interactable || !onClick)
        return;
    // A copy, so a handler that replaces onClick or destroys this button finishes safely.
    auto handler = onClick;
    handler(gameObject());
}

}  // namespace wf
