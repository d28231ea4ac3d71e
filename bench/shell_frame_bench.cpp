// One whole frame of the demo screen with 30 covers at 1280 x 720: the engine's tick (update and
// layout) plus drawing with cairo and pango, against the 16.7 ms budget of a 60 Hz frame. Prints
// the ratio of the median frame to the budget (below 1 fits).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/time.h"
#include "shell/app/demo_scene.h"
#include "shell/render/renderer.h"

int main() {
    using WallClock = std::chrono::steady_clock;
    constexpr int WIDTH = 1280, HEIGHT = 720, WARM_UP = 20, FRAMES = 300;
    constexpr double BUDGET_MS = 1000.0 / 60.0;

    auto clock = std::make_shared<wf::ManualClock>();
    wf::Renderer renderer;
    wf::Engine engine(clock, 1);
    engine.setTextMeasurer(renderer.textMeasurer());
    wf::buildDemoScene(engine, 30);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);

    std::vector<double> ms;
    for (int i = 0; i < WARM_UP + FRAMES; ++i) {
        const auto start = WallClock::now();
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
        renderer.render(cr, engine, WIDTH, HEIGHT);
        cairo_surface_flush(surface);
        const auto end = WallClock::now();
        if (i >= WARM_UP)
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[ms.size() * 95 / 100];
    std::printf("shell frame (tick + layout + render, 30 covers, %dx%d): median %.3f ms, p95 %.3f ms\n",
                WIDTH, HEIGHT, median, p95);
    std::printf("ratio to the 16.7 ms frame budget: median %.3f, p95 %.3f\n", median / BUDGET_MS,
                p95 / BUDGET_MS);
    return 0;
}
