#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform_adapters.h"
#include "app/scene_navigator.h"
#include "catalogue/app_config.h"
#include "engine/layout.h"
#include "engine/result.h"
#include "engine/time.h"
#include "services/app_services.h"

namespace wf {

class Engine;
class SceneRegistry;

// What the runtime needs from its shell besides the adapters.
struct RuntimeSetup {
    AppConfig config;
    std::filesystem::path dataRoot;    // persistent, writable
    std::filesystem::path assetsRoot;  // built-in, read-only
    // Searched in order for the interface pictures.
    std::vector<std::string> pictureFolders;
    // Frame time and real time; null: the machine's steady clock. Work spread over frames keeps
    // to its budget on the machine's clock either way.
    std::shared_ptr<Clock> clock;
    // Fixed for runs that must repeat exactly; none: seeded from the system.
    std::optional<uint64_t> seed;
    // Measures text as the shell's renderer will draw it; empty: the engine's own estimate.
    TextMeasurer textMeasurer;
    int windowWidth = 1280;
    int windowHeight = 720;
};

// The app under every shell: it owns the engine, the platform adapters, the services every screen
// is built from, the poll hooks that tie the adapters to the frame and the navigator between the
// screens. A shell supplies the setup, makes its adapters and drives the frames (engine().tick);
// nothing else of the app is the shell's to repeat.
class AppRuntime {
  public:
    // Adapters that hand events to the frame loop (web views, analytics answers) post them to the
    // engine, so the shell makes its adapters in `makeAdapters`, once, against the runtime's
    // engine. A facility left without an adapter is the null object (platform/null_facilities.h):
    // without background work, say, the work runs in the frame that asks for it.
    // The registry defaults to the program's own screens.
    using AdapterMaker = std::function<PlatformAdapters(Engine& engine, const RuntimeSetup& setup)>;
    AppRuntime(const RuntimeSetup& setup, const AdapterMaker& makeAdapters);
    AppRuntime(const RuntimeSetup& setup, const AdapterMaker& makeAdapters, const SceneRegistry& registry);
    ~AppRuntime();
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;

    // Builds the first screen of the run now; an error naming the screens when none has `screen`.
    Result<> start(const std::string& screen);

    Engine& engine() { return *m_engine; }
    const AppConfig& config() const { return m_config; }
    const AppServices& services() const { return m_services; }
    Navigator& navigator() { return m_navigator; }
    const PlatformAdapters& adapters() const { return m_adapters; }

  private:
    const AppConfig m_config;
    const SceneRegistry& m_registry;
    std::unique_ptr<Engine> m_engine;
    PlatformAdapters m_adapters;
    SceneNavigator m_navigator;
    AppServices m_services;
};

}  // namespace wf
