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
    constexpr int kWidth = 1280, kHeight = 720, kWarmUp = 20, kFrames = 300;
    constexpr double kBudgetMs = 1000.0 / 60.0;

    auto clock = std::make_shared<wf::ManualClock>();
    wf::Renderer renderer;
    wf::Engine engine(clock, 1);
    engine.setTextMeasurer(renderer.textMeasurer());
    wf::buildDemoScene(engine, 30);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);

    std::vector<double> ms;
    for (int i = 0; i < kWarmUp + kFrames; ++i) {
        const auto start = WallClock::now();
        clock->advance(1.0 / 60);
        engine.tick(1.0 / 60);
        renderer.render(cr, engine, kWidth, kHeight);
        cairo_surface_flush(surface);
        const auto end = WallClock::now();
        if (i >= kWarmUp)
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[ms.size() * 95 / 100];
    std::printf("shell frame (tick + layout + render, 30 covers, %dx%d): median %.3f ms, p95 %.3f ms\n",
                kWidth, kHeight, median, p95);
    std::printf("ratio to the 16.7 ms frame budget: median %.3f, p95 %.3f\n", median / kBudgetMs,
                p95 / kBudgetMs);
    return 0;
}
