/*
 * Stores the window's size and maximised flag under three preference keys, reads them back with a
 * range check, and fits a size to a screen. Loading does not look at the screen; clampWindowState
 * is the separate step for that.
 */
#include "shell/window/window_state.h"

#include <algorithm>

#include "platform/preferences.h"

namespace wf {

namespace {

const char* const WIDTH_KEY = "windowWidth";
const char* const HEIGHT_KEY = "windowHeight";
const char* const MAXIMIZED_KEY = "windowMaximized";
// Sizes beyond any screen are a damaged entry, not a window.
constexpr std::int64_t LARGEST_SIDE = 16384;

int clampSide(int side, int screenSide, int minimum) {
    if (screenSide > 0)
        side = std::min(side, screenSide);
    // The minimum is applied last so that it wins: side 800 on a screen of 600 with minimum 640
    // becomes 600, then 640.
    return std::max(side, minimum);
}

}  // namespace

std::optional<WindowState> loadWindowState(const Preferences& preferences) {
    const auto width = preferences.getInt(WIDTH_KEY);
    const auto height = preferences.getInt(HEIGHT_KEY);
    // The range is checked on the 64-bit values, before the casts to int below could cut them
    // short.
    if (!width || !height || *width < 1 || *height < 1 || *width > LARGEST_SIDE || *height > LARGEST_SIDE)
        return std::nullopt;
    return WindowState{static_cast<int>(*width), static_cast<int>(*height),
                       preferences.getInt(MAXIMIZED_KEY, 0) != 0};
}

Result<> saveWindowState(Preferences& preferences, const WindowState& state) {
    // The first failure ends the save, leaving the later keys as they were.
    if (Result<> stored = preferences.setInt(WIDTH_KEY, state.width); !stored)
        return stored;
    if (Result<> stored = preferences.setInt(HEIGHT_KEY, state.height); !stored)
        return stored;
    return preferences.setInt(MAXIMIZED_KEY, state.maximized ? 1 : 0);
}

WindowState clampWindowState(WindowState state, ScreenSize screen) {
    state.width = clampSide(state.width, screen.width, MINIMUM_WINDOW_WIDTH);
    state.height = clampSide(state.height, screen.height, MINIMUM_WINDOW_HEIGHT);
    return state;
}

}  // namespace wf
