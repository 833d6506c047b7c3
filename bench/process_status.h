// The process's own memory figures, for the benchmarks that report what they hold.
#ifndef TUNEWRIGHT_BENCH_PROCESS_STATUS_H_
#define TUNEWRIGHT_BENCH_PROCESS_STATUS_H_

#include <fstream>
#include <string>

namespace tw::bench {

// A "kB" line of /proc/self/status ("VmRSS", "VmHWM"), or -1.
inline long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

}  // namespace tw::bench

#endif  // TUNEWRIGHT_BENCH_PROCESS_STATUS_H_
