/*
 * Keeps the table from screen names to the functions that build them, and runs the builder picked
 * by name. A lookup that fails becomes an error listing the names that would have worked, so the
 * message follows the table by itself.
 */
#include "scenes/scene_registry.h"

#include "engine/engine.h"
#include "scenes/home_scene.h"
#include "scenes/lessons_scene.h"
#include "scenes/text_menu_scene.h"

namespace wf {

void SceneRegistry::add(std::string name, SceneBuilder builder) {
    // Adding a name a second time replaces its builder.
    m_builders[std::move(name)] = std::move(builder);
}

const SceneBuilder* SceneRegistry::find(const std::string& name) const {
    auto it = m_builders.find(name);
    // Points into the map, so it must not outlive the registry.
    return it == m_builders.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, builder] : m_builders)
        out.push_back(name);
    return out;
}

std::string SceneRegistry::namesText() const {
    std::string out;
    for (const std::string& name : names())
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

const SceneRegistry& defaultSceneRegistry() {
    // Filled once, on the first call, and constant from then on; a new screen needs a line here.
    static const SceneRegistry registry = [] {
        SceneRegistry r;
        r.add("home", [](Engine& engine, const AppServices& services) { buildHomeScene(engine, services); });
        r.add("menu",
              [](Engine& engine, const AppServices& services) { buildTextMenuScene(engine, services); });
        r.add("lessons",
              [](Engine& engine, const AppServices& services) { buildLessonsScene(engine, services); });
        return r;
    }();
    return registry;
}

std::string unknownSceneMessage(const SceneRegistry& registry, const std::string& name) {
    return "no screen named \"" + name + "\"; the screens are: " + registry.namesText();
}

Result<> buildScene(const SceneRegistry& registry, const std::string& name, Engine& engine,
                    const AppServices& services) {
    const SceneBuilder* builder = registry.find(name);
    if (!builder)
        return Error{unknownSceneMessage(registry, name)};
    (*builder)(engine, services);
    return {};
}

}  // namespace wf
