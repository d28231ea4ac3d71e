// Cost of one engine frame per running behaviour and per running routine, against a plain loop
// over the same number of std::function calls doing the same work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace {

constexpr int kCount = 1000;
constexpr double kFrame = 1.0 / 60;

class Counter : public wf::Cloneable<Counter, wf::Behaviour> {
  public:
    explicit Counter(long* total) : m_total(total) {}
    void update() override { ++*m_total; }

  private:
    long* m_total;
};

class Host : public wf::Cloneable<Host, wf::Behaviour> {};

wf::Routine countEveryFrame(long* total) {
    while (true) {
        ++*total;
        co_await wf::nextFrame();
    }
}

void BM_FunctionLoop(benchmark::State& state) {
    long total = 0;
    std::vector<std::function<void()>> calls;
    for (int i = 0; i < kCount; ++i)
        calls.emplace_back([&total] { ++total; });
    for (auto _ : state) {
        for (auto& f : calls)
            f();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_BehaviourFrame(benchmark::State& state) {
    long total = 0;
    wf::Engine engine(std::make_shared<wf::ManualClock>(), 1);
    for (int i = 0; i < kCount; ++i) {
        engine.createObject("counter" + std::to_string(i))->addComponent<Counter>(&total);
    }
    engine.tick(kFrame);  // the first frame runs every start
    for (auto _ : state) {
        engine.tick(kFrame);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_RoutineFrame(benchmark::State& state) {
    long total = 0;
    wf::Engine engine(std::make_shared<wf::ManualClock>(), 1);
    Host* host = engine.createObject("host")->addComponent<Host>();
    for (int i = 0; i < kCount; ++i)
        host->startRoutine(countEveryFrame(&total));
    engine.tick(kFrame);
    for (auto _ : state) {
        engine.tick(kFrame);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_FunctionLoop);
BENCHMARK(BM_BehaviourFrame);
BENCHMARK(BM_RoutineFrame);

// Keeps each benchmark's time per iteration so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> nanos;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                nanos[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double reference = reporter.nanos["BM_FunctionLoop"];
    if (reference <= 0)
        return 0;
    const struct {
        const char* key;
        const char* label;
    } lines[] = {{"BM_BehaviourFrame", "behaviour frame"}, {"BM_RoutineFrame", "routine frame"}};
    for (const auto& l : lines) {
        if (auto it = reporter.nanos.find(l.key); it != reporter.nanos.end()) {
            std::printf("engine: %s / std::function loop = %.1fx (%d each, %.1f ns vs %.1f ns per call)\n",
                        l.label, it->second / reference, kCount, it->second / kCount, reference / kCount);
        }
    }
    return 0;
}
