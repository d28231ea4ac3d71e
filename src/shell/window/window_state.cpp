#include "shell/window/window_state.h"

#include <algorithm>

#include "platform/preferences.h"

namespace wf {

namespace {

const char* const kWidthKey = "windowWidth";
const char* const kHeightKey = "windowHeight";
const char* const kMaximizedKey = "windowMaximized";
// Sizes beyond any screen are a damaged entry, not a window.
constexpr std::int64_t kLargestSide = 16384;

int clampSide(int side, int screenSide, int minimum) {
    if (screenSide > 0)
        side = std::min(side, screenSide);
    return std::max(side, minimum);
}

}  // namespace

std::optional<WindowState> loadWindowState(const Preferences& preferences) {
    const auto width = preferences.getInt(kWidthKey);
    const auto height = preferences.getInt(kHeightKey);
    if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide || *height > kLargestSide)
        return std::nullopt;
    return WindowState{static_cast<int>(*width), static_cast<int>(*height),
                       preferences.getInt(kMaximizedKey, 0) != 0};
}

bool saveWindowState(Preferences& preferences, const WindowState& state) {
    return preferences.setInt(kWidthKey, state.width) && preferences.setInt(kHeightKey, state.height) &&
           preferences.setInt(kMaximizedKey, state.maximized ? 1 : 0);
}

WindowState clampWindowState(WindowState state, ScreenSize screen) {
    state.width = clampSide(state.width, screen.width, kMinimumWindowWidth);
    state.height = clampSide(state.height, screen.height, kMinimumWindowHeight);
    return state;
}

}  // namespace wf
