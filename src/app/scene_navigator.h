#pragma once

#include <string>

#include "services/navigator.h"

namespace wf {

class Engine;
class SceneRegistry;
struct AppServices;

// The navigator over the program's scene registry: show() asks the engine for a scene change, so
// the named screen replaces the current one at the end of the frame, built from the same services.
class SceneNavigator final : public Navigator {
  public:
    // Keeps all three by reference; they outlive every screen the navigator builds.
    SceneNavigator(Engine& engine, const AppServices& services, const SceneRegistry& registry)
        : m_engine(engine), m_services(services), m_registry(registry) {}

    bool show(const std::string& screen) override;

  private:
    Engine& m_engine;
    const AppServices& m_services;
    const SceneRegistry& m_registry;
};

}  // namespace wf
