/*
 * Marks the shared anchor dead on destruction, since its holders may outlive the component.
 */
#include "engine/component.h"

#include "engine/game_object.h"

namespace wf {

Component::~Component() {
    m_anchor->alive = false;
}

Engine& Component::engine() const {
    return m_gameObject->engine();
}

}  // namespace wf
