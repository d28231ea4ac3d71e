/*
 * Assembles the running app and takes it apart again. Construction makes the engine, lets the
 * shell make its adapters against it, points the service slots at those adapters and ties the HTTP
 * client to the engine's frames. Starting then builds the first screen from these services.
 * Destruction follows its own order, because adapters and scene refer to each other.
 */
#include "app/app_runtime.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/poll_hooks.h"
#include "scenes/scene_registry.h"

namespace wf {

namespace {

std::unique_ptr<Engine> makeEngine(const RuntimeSetup& setup) {
    auto engine = std::make_unique<Engine>(setup.clock, setup.seed, std::make_shared<SteadyClock>());
    // Without a measurer from the setup the engine keeps its own, so an empty function is never
    // installed.
    if (setup.textMeasurer)
        engine->setTextMeasurer(setup.textMeasurer);
    engine->camera().setWindowSize(setup.windowWidth, setup.windowHeight);
    return engine;
}

// A facility the shell has no adapter for stays the services' null object.
template <typename Facility, typename Adapter>
void use(NotNull<Facility>& slot, const std::unique_ptr<Adapter>& adapter) {
    if (adapter)
        slot = *adapter;
}

}  // namespace

AppRuntime::AppRuntime(const RuntimeSetup& setup, const AdapterMaker& makeAdapters)
    : AppRuntime(setup, makeAdapters, defaultSceneRegistry()) {}

// The members are built in the order the class declares them: the engine before the adapters made
// against it, and the navigator before the services. The navigator may be handed the unbuilt
// services because it only stores the reference.
AppRuntime::AppRuntime(const RuntimeSetup& setup, const AdapterMaker& makeAdapters,
                       const SceneRegistry& registry)
    : m_config(setup.config),
      m_registry(registry),
      m_engine(makeEngine(setup)),
      m_adapters(makeAdapters(*m_engine, setup)),
      m_navigator(*m_engine, m_services, m_registry),
      m_services(m_config, m_navigator) {
    m_services.dataRoot = setup.dataRoot.string();
    m_services.assetsRoot = setup.assetsRoot.string();
    m_services.pictureFolders = setup.pictureFolders;
    use(m_services.http, m_adapters.http);
    use(m_services.zip, m_adapters.zip);
    use(m_services.preferences, m_adapters.preferences);
    use(m_services.appFacts, m_adapters.appFacts);
    use(m_services.webViews, m_adapters.webViews);
    use(m_services.nativeViews, m_adapters.nativeViews);
    use(m_services.imageDecoder, m_adapters.imageDecoder);
    use(m_services.pictureLoader, m_adapters.pictureLoader);
    use(m_services.backgroundWork, m_adapters.backgroundWork);
    use(m_services.sound, m_adapters.sound);
    use(m_services.analytics, m_adapters.analytics);
    // This comes after the slots are filled, so the hooks get the HTTP client actually in use,
    // adapter or null object.
    attachPollHooks(*m_engine, &m_services.http.get());
}

AppRuntime::~AppRuntime() {
    // The views and analytics post into the engine, so they go first; then the scene, whose
    // behaviours still hold the other adapters, goes before those.
    m_adapters.analytics.reset();
    m_adapters.webViews.reset();
    // Left to member order, the engine would go last, after the adapters its scene still uses.
    m_engine.reset();
}

Result<> AppRuntime::start(const std::string& screen) {
    // The first scene is built at once, not at a frame's end, and a failure goes back to the
    // caller before the screen is logged.
    if (Result<> built = buildScene(m_registry, screen, *m_engine, m_services); !built)
        return built;
    Log::info("Scene: " + screen);
    return {};
}

}  // namespace wf
