#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/result.h"

namespace wf {

class Engine;
struct AppServices;

// Makes one screen's objects under the engine's canvas, from the program's one set of services.
using SceneBuilder = std::function<void(Engine& engine, const AppServices& services)>;

// The screens the program can show, by name ("home", "lessons", ...). `wrenfold --scene NAME`
// starts on one; a screen opens another through the Navigator (services/navigator.h), which
// src/app/ builds on this registry. How to add a screen: docs/architecture.md.
class SceneRegistry {
  public:
    void add(std::string name, SceneBuilder builder);
    // Null when no screen has that name.
    const SceneBuilder* find(const std::string& name) const;
    // Sorted, for messages and help texts.
    std::vector<std::string> names() const;
    // "a, b, c"
    std::string namesText() const;

  private:
    std::map<std::string, SceneBuilder> m_builders;
};

// The screen a run starts on when none is named.
inline constexpr const char* DEFAULT_SCENE = "home";

// Every screen of the program.
const SceneRegistry& defaultSceneRegistry();

// The one message for a name no screen has.
std::string unknownSceneMessage(const SceneRegistry& registry, const std::string& name);

// Builds the named screen on an empty canvas now (the first screen of a run). Fails with
// unknownSceneMessage, with nothing built, for a name the registry does not have.
Result<> buildScene(const SceneRegistry& registry, const std::string& name, Engine& engine,
                    const AppServices& services);

}  // namespace wf
