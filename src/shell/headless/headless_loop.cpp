#include "shell/headless/headless_loop.h"

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "engine/time.h"
#include "platform/background_commit.h"
#include "platform/libzip_reader.h"
#include "shell/automation/script_driver.h"

namespace wf {

void HeadlessLoop::frame() {
    m_clock.advance(FRAME_STEP);
    m_engine.tick(FRAME_STEP);
    // Real time stands still inside a headless frame, so the entries the frame handed to the
    // inflating thread and the syncs handed to the disk thread end inside it too, and the next
    // frame's drain of the hand-back brings their ends: otherwise frames would outrun a slow disk,
    // and a scripted run would see a different program on a busy machine.
    LibzipReader::waitUntilInflated(DISK_WAIT_SECONDS);
    BackgroundCommit::waitAllFinished(DISK_WAIT_SECONDS);
}

int HeadlessLoop::run(ScriptDriver* driver, const std::function<bool()>& stop) {
    using WallClock = std::chrono::steady_clock;
    const auto step =
        std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(FRAME_STEP));
    auto deadline = WallClock::now();
    while (!(stop && stop())) {
        if (driver) {
            driver->step();
            if (driver->finished())
                return driver->exitStatus();
        }
        frame();
        if (!driver || driver->waitingForLog()) {
            deadline += step;
            const auto now = WallClock::now();
            if (deadline > now)
                std::this_thread::sleep_until(deadline);
            else
                deadline = now;  // a slow frame does not make the next ones rush to catch up
        } else {
            deadline = WallClock::now();
        }
    }
    return 0;
}

}  // namespace wf
