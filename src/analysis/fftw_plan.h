#ifndef TUNEWRIGHT_ANALYSIS_FFTW_PLAN_H_
#define TUNEWRIGHT_ANALYSIS_FFTW_PLAN_H_

#include <mutex>

#include <fftw3.h>

namespace tw::analysis {

// A real-to-complex transform of `n` points with its own buffers. FFTW's planner keeps global
// state and is not thread-safe (only fftw_execute is): songs are analysed on several threads
// at once (the folder scan's tempo pool), so planning and destroying take one lock.
class FftwPlan {
 public:
  explicit FftwPlan(int n) : in(fftw_alloc_real(n)), out(fftw_alloc_complex(n / 2 + 1)) {
    const std::lock_guard<std::mutex> lock(PlannerMutex());
    plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  }
  ~FftwPlan() {
    {
      const std::lock_guard<std::mutex> lock(PlannerMutex());
      fftw_destroy_plan(plan);
    }
    fftw_free(out);
    fftw_free(in);
  }
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;

  void Execute() const { fftw_execute(plan); }

  double* in;
  fftw_complex* out;
  fftw_plan plan = nullptr;

 private:
  static std::mutex& PlannerMutex() {
    static std::mutex mutex;
    return mutex;
  }
};

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_FFTW_PLAN_H_
