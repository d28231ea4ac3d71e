/*
 * Remembers one thread's id in an atomic; until an id is stored, the check passes on every thread.
 */
#include "engine/main_thread.h"

#include <atomic>

namespace wf {

namespace {

std::atomic<std::thread::id> g_mainThread{};

}  // namespace

void takeMainThread(std::thread::id id) {
    g_mainThread.store(id);
}

bool onMainThread() {
    const std::thread::id main = g_mainThread.load();
    return main == std::thread::id() || main == std::this_thread::get_id();
}

}  // namespace wf
