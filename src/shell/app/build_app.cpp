#include "engine/engine.h"
#include "shell/app/app_context.h"
#include "shell/app/demo_scene.h"

namespace wf {

// The home screen plugs in here once it exists; until then the demo screen shows what the shell
// can draw and lets the automation driver exercise it.
void buildApp(AppContext& ctx) {
    buildDemoScene(*ctx.engine);
}

}  // namespace wf
