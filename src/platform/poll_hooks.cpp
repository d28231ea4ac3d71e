#include "platform/poll_hooks.h"

#include "engine/engine.h"
#include "platform/background_work.h"
#include "platform/http_client.h"

namespace wf {

void attachPollHooks(Engine& engine, HttpClient* http, BackgroundWork* backgroundWork) {
    if (http)
        engine.addPollHook([http] { http->poll(); });
    if (backgroundWork)
        engine.addPollHook([backgroundWork] { backgroundWork->poll(); }, Engine::HookStage::FrameStart);
}

}  // namespace wf
