// Mean and worst of repeated timings, printed one line each.
#ifndef TUNEWRIGHT_BENCH_TIMING_STATS_H_
#define TUNEWRIGHT_BENCH_TIMING_STATS_H_

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tw::bench {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock duration to fractional milliseconds, so sub-millisecond parts survive.
inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Running totals of timings in milliseconds; the mean is derived only at print time from total and
// count.
struct Stats {
  double total = 0, worst = 0;
  int count = 0;
  void Add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++count;
  }
  void Print(const char* what) const {
    // With no samples added the mean prints as 0 instead of dividing by zero.
    std::printf("%-36s %4d x  mean %7.2f ms  worst %7.2f ms\n", what, count,
                count ? total / count : 0.0, worst);
  }
};

}  // namespace tw::bench

#endif  // TUNEWRIGHT_BENCH_TIMING_STATS_H_
