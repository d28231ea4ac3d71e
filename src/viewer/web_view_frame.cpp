#include "viewer/web_view_frame.h"

#include <cmath>

namespace wf {

namespace {

// std::nearbyint rounds halves to even in the default rounding mode.
int roundEven(float x) {
    return static_cast<int>(std::nearbyint(x));
}

}  // namespace

ScreenRect webViewFrame(ScreenSize screen, float aspectR) {
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    ScreenRect frame;
    // Too wide at full height, so the width limits: 1080x1920 at 0.75 wants 1440, giving height
    // 1440 and y 240. A zero ratio never reaches the division.
    if (h * aspectR > w) {
        frame.width = screen.width;
        frame.height = roundEven(w / aspectR);
        frame.x = 0;
        // Centring uses the already rounded height, so a leftover of 5 gives 2.5, rounded to 2.
        frame.y = roundEven((h - static_cast<float>(frame.height)) * 0.5f);
    } else {
        frame.height = screen.height;
        frame.width = roundEven(h * aspectR);
        frame.x = roundEven((w - static_cast<float>(frame.width)) * 0.5f);
        frame.y = 0;
    }
    return frame;
}

}  // namespace wf
