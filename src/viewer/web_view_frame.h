#pragma once

#include "platform/app_facts.h"
#include "platform/web_view.h"

namespace wf {

// The largest rectangle of aspect ratio `aspectR` (width to height) that fits the screen, centred.
// Computed in single precision with halves rounded to the even neighbour, so the frame matches the
// phones' to the pixel.
ScreenRect webViewFrame(ScreenSize screen, float aspectR);

}  // namespace wf
