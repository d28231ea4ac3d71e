#pragma once

namespace wf {

// Work spread over frames (unpacking an archive, removing a reader's files) ends each frame's
// batch once this much real time has passed, checked after each item, so at least one item is
// handled per frame and a frame never stalls for long.
inline constexpr double FRAME_BATCH_SECONDS = 0.01;

}  // namespace wf
