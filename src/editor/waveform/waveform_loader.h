#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_LOADER_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_LOADER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "editor/waveform/song_samples.h"

namespace tw {
namespace engine {
class Decoder;
}

struct WaveformLoadReport {
  enum class State { kLoading, kDone, kFailed, kCancelled };
  State state = State::kLoading;
  // Why loading failed; for a song that stopped decoding early (cut or damaged), a note that
  // the rest reads as silence.
  std::string message;
  // Null until the song's length is known. Then growing while loading: show it at once.
  std::shared_ptr<const SongSamples> samples;
};

// Decodes a song into SongSamples on a worker thread, chunk by chunk in order, so the window
// can draw what is in while the rest decodes. A compressed song is decoded by two threads
// taking chunks in turn: the work is the same as with one (each thread seeks to its chunks),
// so two idle cores finish it in about half the time.
//
// Threads: construct, Report, Cancel and Wait from one owner thread (the main thread); the
// workers touch only the samples and the report (under its mutex). Destruction cancels and
// waits.
class WaveformLoader {
 public:
  // Starts at once. `threads` is the most decoding threads used (at least 1).
  explicit WaveformLoader(std::string path, int threads = 2);
  ~WaveformLoader();
  WaveformLoader(const WaveformLoader&) = delete;
  WaveformLoader& operator=(const WaveformLoader&) = delete;

  WaveformLoadReport Report() const;
  bool Running() const { return Report().state == WaveformLoadReport::State::kLoading; }
  // Returns at once; the workers stop after the piece they are decoding (a few milliseconds).
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }
  // Blocks until the workers have ended.
  void Wait();

 private:
  void Run();
  // Decodes chunks until none is left or loading is cancelled. A chunk the decoder cannot
  // finish (a cut or damaged file) is completed with silence and marks the song damaged.
  void DecodeChunks(engine::Decoder& decoder, SongSamples& samples);
  void Finish(WaveformLoadReport::State state, std::string message);

  const std::string path_;
  const int threads_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> next_chunk_{0};
  std::atomic<bool> damaged_{false};
  mutable std::mutex mutex_;
  WaveformLoadReport report_;
  std::thread thread_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_WAVEFORM_LOADER_H_
