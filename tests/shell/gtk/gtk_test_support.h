#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <source_location>

#include "../../platform/guarded_wait.h"

namespace wf::test {

// Runs the GLib main loop until `done` holds; a hang fails the test instead of blocking CI.
inline ::testing::AssertionResult pumpUntil(const std::function<bool()>& done, double seconds = 20.0,
                                            std::source_location where = std::source_location::current()) {
    return waitFor(
        {}, done, [] { g_main_context_iteration(nullptr, FALSE); }, seconds, where);
}

// Lets queued work run for a moment, for checks that something did not happen.
inline void pumpFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pumpUntil([&] { return std::chrono::steady_clock::now() > until; }, seconds + 1);
}

// A presented window whose child is an overlay over a drawing area, as the program's window is,
// for web views to be laid over.
struct OverlayWindow {
    GtkWidget* window = nullptr;
    GtkOverlay* overlay = nullptr;
};

inline OverlayWindow presentOverlayWindow(int width, int height) {
    OverlayWindow w;
    w.window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(w.window), width, height);
    w.overlay = GTK_OVERLAY(gtk_overlay_new());
    gtk_overlay_set_child(w.overlay, gtk_drawing_area_new());
    gtk_window_set_child(GTK_WINDOW(w.window), GTK_WIDGET(w.overlay));
    gtk_window_present(GTK_WINDOW(w.window));
    return w;
}

}  // namespace wf::test
