#pragma once

#include <cassert>
#include <thread>

namespace wf {

// The thread that runs the frames, taken by the Engine when it is made. Calls that belong to it
// (starting a routine, sending a request, handing work to a worker and taking its end) check it
// in debug builds, so a worker that reaches back into the scene fails at once, not by chance.
void takeMainThread(std::thread::id id = std::this_thread::get_id());
// True on the frames' thread, and before any Engine has been made.
bool onMainThread();

}  // namespace wf

#define WF_ASSERT_MAIN_THREAD() assert(::wf::onMainThread() && "a call of the main thread made on another")
