// The window benches' references: a bare GTK 4 window of the program's size whose one drawing
// area is painted every frame, writing the same per-frame figures as the program's --frame-stats.
// Built twice: bare_gtk_window links GTK alone; bare_webkit_window also links WebKit and, with
// --open-page, opens a bare WebKit view over the drawing area on that page at the first frame at
// least --open-after-ms after the first, as the program opens a reader's page.
//
//   bare_gtk_window --size 1280x720 --frame-stats FILE --seconds S
//   bare_webkit_window ... [--open-page URL --open-after-ms MS]
#include <gtk/gtk.h>
#ifdef WF_ANCHOR_WEBKIT
#include <webkit/webkit.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "shell/window/frame_stats.h"

namespace {

using Clock = wf::FrameStats::Clock;

struct Anchor {
    std::unique_ptr<wf::FrameStats> stats;
    GtkWidget* overlay = nullptr;
    std::string page;
    double openAfter = 0;
    double seconds = 3;
    Clock::time_point first{};
    bool started = false;
    bool opened = false;
    bool done = false;
};

void draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
    auto* a = static_cast<Anchor*>(data);
    const auto start = Clock::now();
    cairo_set_source_rgb(cr, 0.98, 0.95, 0.88);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    a->stats->drawn(start, Clock::now());
}

gboolean tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* a = static_cast<Anchor*>(data);
    const auto now = Clock::now();
    a->stats->tickStarted(now);
    if (!a->started) {
        a->started = true;
        a->first = now;
    }
    const double since = std::chrono::duration<double>(now - a->first).count();
#ifdef WF_ANCHOR_WEBKIT
    if (!a->page.empty() && !a->opened && since * 1000 >= a->openAfter) {
        a->opened = true;
        GtkWidget* view = webkit_web_view_new();
        gtk_overlay_add_overlay(GTK_OVERLAY(a->overlay), view);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), a->page.c_str());
    }
#endif
    a->stats->tickEnded(Clock::now());
    if (since >= a->seconds) {
        a->done = true;
        return G_SOURCE_REMOVE;
    }
    gtk_widget_queue_draw(widget);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    Anchor a;
    int width = 1280, height = 720;
    std::string statsFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--size")
            std::sscanf(value.c_str(), "%dx%d", &width, &height);
        else if (flag == "--frame-stats")
            statsFile = value;
        else if (flag == "--seconds")
            a.seconds = std::atof(value.c_str());
        else if (flag == "--open-page")
            a.page = value;
        else if (flag == "--open-after-ms")
            a.openAfter = std::atof(value.c_str());
    }
    auto stats = wf::FrameStats::open(statsFile);
    if (!stats) {
        std::fprintf(stderr, "bare window: %s\n", stats.error().c_str());
        return 2;
    }
    a.stats = std::move(stats).value();
    g_setenv("GTK_A11Y", "none", FALSE);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "bare window: no display\n");
        return 2;
    }
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, width, height);
    a.overlay = gtk_overlay_new();
    GtkWidget* canvas = gtk_drawing_area_new();
    gtk_widget_set_hexpand(canvas, TRUE);
    gtk_widget_set_vexpand(canvas, TRUE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(canvas), draw, &a, nullptr);
    gtk_widget_add_tick_callback(canvas, tick, &a, nullptr);
    gtk_overlay_set_child(GTK_OVERLAY(a.overlay), canvas);
    gtk_window_set_child(window, a.overlay);
    gtk_window_present(window);
    while (!a.done)
        g_main_context_iteration(nullptr, TRUE);
    gtk_window_destroy(window);
    a.stats.reset();
    return 0;
}
