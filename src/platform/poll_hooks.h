#pragma once

namespace wf {

class BackgroundWork;
class Engine;
class HttpClient;

// The one place that ties the platform's polled facilities to the frame: the HTTP client right
// before routines resume (so a routine waiting on a request sees it finish in the same frame), and
// finished background work at the start of a frame (so its end meets the screen as the frame
// left it). AppRuntime (src/app/) calls it; so do test fixtures that build an engine of their own.
// A null facility is one the run does not have.
void attachPollHooks(Engine& engine, HttpClient* http, BackgroundWork* backgroundWork);

}  // namespace wf
