/*
 * Registers and runs the polling steps, hand-back first.
 */
#include "platform/poll_hooks.h"

#include "engine/engine.h"
#include "platform/hand_back.h"
#include "platform/http_client.h"

namespace wf {

void attachPollHooks(Engine& engine, HttpClient* http) {
    engine.addPollHook([] { HandBack::program().drain(); }, Engine::HookStage::FrameStart);
    // The hook keeps a bare pointer, so the client must outlive its polling.
    if (http)
        engine.addPollHook([http] { http->poll(); });
}

void pollWithoutFrames(HttpClient& http) {
    HandBack::program().drain();
    http.poll();
}

}  // namespace wf
