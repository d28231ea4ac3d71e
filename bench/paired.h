#pragma once

// Interleaved pairs for the benchmarks: the measured side and its reference run one after the
// other, A, B, A, B ..., so that a machine shared with other work slows both alike; each pair
// gives one ratio and the row reports the smallest, the median and the largest of them. Rows are
// printed as "row|measure|reference|min|median|max|goal" for scripts/run-bench.sh to tabulate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace wf::bench {

struct Ratio {
    double min = 0, median = 0, max = 0;
};

inline Ratio summarise(std::vector<double> ratios) {
    if (ratios.empty())
        return {};
    std::sort(ratios.begin(), ratios.end());
    return {ratios.front(), ratios[ratios.size() / 2], ratios.back()};
}

// Which side of a pair runs first. Where a run leaves the machine busy after it (a disk writing
// back what it made), the side run second pays for it; taking turns shares that out.
enum class Order { MeasuredFirst, EachFirstInTurn };

// `measured` and `reference` each return one figure (seconds, bytes ...) of one run.
template <typename A, typename B>
Ratio paired(int pairs, A&& measured, B&& reference, Order order = Order::MeasuredFirst) {
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (order == Order::EachFirstInTurn && i % 2 == 1) {
            b = reference();
            a = measured();
        } else {
            a = measured();
            b = reference();
        }
        if (b > 0)
            ratios.push_back(a / b);
    }
    return summarise(std::move(ratios));
}

// Wall time of one call of `body`, in seconds.
template <typename F>
double timed(F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void row(const std::string& measure, const std::string& reference, Ratio r, const std::string& goal) {
    std::printf("row|%s|%s|%.2f|%.2f|%.2f|%s\n", measure.c_str(), reference.c_str(), r.min, r.median, r.max,
                goal.c_str());
    std::fflush(stdout);
}

}  // namespace wf::bench
