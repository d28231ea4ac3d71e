#pragma once

#include <optional>

#include "engine/result.h"
#include "platform/app_facts.h"

namespace wf {

class Preferences;

// The window's size and maximised state, kept in the preferences so that the next start opens
// the window as it was closed. A fullscreen window keeps the size it had before.
struct WindowState {
    int width = 0;
    int height = 0;
    bool maximized = false;

    bool operator==(const WindowState&) const = default;
};

// Below this the reference canvas (1920 x 1080, scaled to fit) draws its smallest texts too small
// to read and its buttons too small to hit.
constexpr int MINIMUM_WINDOW_WIDTH = 640;
constexpr int MINIMUM_WINDOW_HEIGHT = 360;

// What the last close saved; empty when nothing (or something unusable) was saved.
std::optional<WindowState> loadWindowState(const Preferences& preferences);
// False when the store could not keep it (the store logs why).
Result<> saveWindowState(Preferences& preferences, const WindowState& state);

// Fits the size inside `screen` (an empty screen is not known, so only the minimum applies) and
// keeps it at the minimum size or above, which wins when the screen is even smaller.
WindowState clampWindowState(WindowState state, ScreenSize screen);

}  // namespace wf
