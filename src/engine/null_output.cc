/*
 * Stands in for a sound device: a thread calls the pull function for one block at a time and
 * discards the sound, keeping the real-time pace a device would set. Deadlines advance by a fixed
 * period from the start time, so oversleeping does not accumulate into drift.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/output_device.h"
#include "engine/positions.h"

namespace tw::engine {
namespace {

class NullOutput : public OutputDevice {
 public:
  explicit NullOutput(int64_t block_frames) : block_frames_(block_frames) {}
  ~NullOutput() override { Stop(); }

  bool Start(PullFn pull, std::string* error) override {
    // A second Start while the thread runs keeps the first pull function and still reports
    // success.
    if (thread_.joinable()) return true;
    pull_ = std::move(pull);
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  int64_t Underruns() const override { return underruns_.load(); }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> buffer(static_cast<size_t>(block_frames_ * 2));
    // Example: 256 frames at 44100 Hz give a period of about 5.8 ms.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(block_frames_) / kMixRate));
    auto deadline = Clock::now();
    while (running_) {
      pull_(buffer.data(), block_frames_);
      deadline += period;
      const auto now = Clock::now();
      // A lag of up to one period is made up by the following shorter sleeps; only a larger lag
      // counts as an underrun.
      if (now > deadline + period) {
        // More than a block behind: a real device would have run dry. Start afresh from now
        // rather than racing to catch up.
        underruns_.fetch_add(1);
        deadline = now;
      }
      std::this_thread::sleep_until(deadline);
    }
  }

  int64_t block_frames_;
  PullFn pull_;
  std::atomic<bool> running_{false};
  std::atomic<int64_t> underruns_{0};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<OutputDevice> MakeNullOutput(int64_t block_frames) {
  // Non-positive sizes fall back to 256 frames.
  return std::make_unique<NullOutput>(block_frames > 0 ? block_frames : 256);
}

}  // namespace tw::engine
