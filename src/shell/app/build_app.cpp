#include <memory>

#include "engine/engine.h"
#include "platform/http_client.h"
#include "platform/libzip_reader.h"
#include "scenes/home_scene.h"
#include "shell/app/app_context.h"
#include "shell/app/default_paths.h"

namespace wf {

// The program starts on the library's home screen. The demo screen (demo_scene.h) stays for the
// automation driver's own tests.
void buildApp(AppContext& ctx) {
    HomeSceneOptions options;
    HomeServices& s = options.services;
    s.config = ctx.config;
    s.dataRoot = ctx.dataRoot.string();
    s.assetsRoot = ctx.assetsRoot.string();
    s.preferences = ctx.preferences.get();
    s.appFacts = ctx.appFacts.get();
    s.imageDecoder = ctx.imageDecoder.get();
    // The context owns the client and outlives the engine; the screens only borrow it.
    s.http = std::shared_ptr<HttpClient>(std::shared_ptr<HttpClient>(), ctx.http.get());
    s.zip = std::make_shared<LibzipReader>();
    s.webViews = ctx.webViews.get();
    // The interface pictures: beside the built-in assets once installed, in the art folder of the
    // build tree while developing.
    const auto exeDir = executableDir();
    options.pictureFolders = {(ctx.assetsRoot / "images").string(), (exeDir / "art" / "ui").string(),
                              (exeDir / ".." / "share" / "wrenfold" / "art" / "ui").string()};
    buildHomeScene(*ctx.engine, options);
}

}  // namespace wf
