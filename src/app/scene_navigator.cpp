/*
 * Looks a screen up by name and queues its builder with the engine; an unknown name is logged and
 * leaves the current screen alone.
 */
#include "app/scene_navigator.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "scenes/scene_registry.h"

namespace wf {

bool SceneNavigator::show(const std::string& screen) {
    const SceneBuilder* builder = m_registry.find(screen);
    if (!builder) {
        Log::error("Navigator: " + unknownSceneMessage(m_registry, screen));
        return false;
    }
    // The name is copied because the builder runs later.
    m_engine.changeScene([builder, &services = m_services, screen](Engine& engine) {
        (*builder)(engine, services);
        Log::info("Scene: " + screen);
    });
    return true;
}

}  // namespace wf
