#pragma once

namespace wf {

class Engine;
class HttpClient;

// The one place that ties the platform's polled facilities to the frame: the program's HandBack
// drained at the start of a frame (so what workers finished meets the screen as the frame left
// it), and the HTTP client right before routines resume (so a routine waiting on a request sees it
// finish in the same frame). AppRuntime (src/app/) calls it; so do test fixtures that build an
// engine of their own. A null client is one the run does not have.
void attachPollHooks(Engine& engine, HttpClient* http);

// One turn of a run that has no frames (a test or benchmark driving the HTTP client alone), in
// the frame's order: the hand-back drained, then the client polled.
void pollWithoutFrames(HttpClient& http);

}  // namespace wf
