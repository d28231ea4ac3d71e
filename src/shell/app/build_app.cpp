/*
 * Hands the prepared context over to the services and builds the chosen screen from them. The
 * services get plain pointers while the context keeps ownership, so they must not be used after it
 * is gone. They are filled before buildScene because the scene is given them as it is built.
 */
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/thread_pool_picture_loader.h"
#include "scenes/scene_registry.h"
#include "shell/app/app_context.h"
#include "shell/app/default_paths.h"

namespace wf {

bool buildApp(AppContext& ctx) {
    AppServices& s = ctx.services;
    s.dataRoot = ctx.dataRoot.string();
    s.assetsRoot = ctx.assetsRoot.string();
    // The interface pictures: beside the built-in assets once installed, in the art folder of the
    // build tree while developing.
    const auto exeDir = executableDir();
    s.pictureFolders = {(ctx.assetsRoot / "images").string(), (exeDir / "art" / "ui").string(),
                        (exeDir / ".." / "share" / "wrenfold" / "art" / "ui").string()};
    s.http = ctx.http.get();
    s.zip = ctx.zip.get();
    s.preferences = ctx.preferences.get();
    s.appFacts = ctx.appFacts.get();
    s.webViews = ctx.webViews.get();
    s.nativeViews = ctx.nativeViews.get();
    s.imageDecoder = ctx.imageDecoder.get();
    s.pictureLoader = ctx.pictureLoader.get();
    // Null in a headless run, where prepareContext makes no background worker.
    s.backgroundWork = ctx.backgroundWork.get();
    s.sound = ctx.sound.get();
    s.analytics = ctx.analytics.get();

    const SceneRegistry& registry = defaultSceneRegistry();
    // On failure the services stay filled but no screen is reported as started; the caller learns
    // of it from the result.
    if (!buildScene(registry, ctx.options.scene, *ctx.engine, s)) {
        Log::error("Start: " + unknownSceneMessage(registry, ctx.options.scene));
        return false;
    }
    Log::info("Scene: " + ctx.options.scene);
    return true;
}

}  // namespace wf
