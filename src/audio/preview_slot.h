#ifndef TUNEWRIGHT_AUDIO_PREVIEW_SLOT_H_
#define TUNEWRIGHT_AUDIO_PREVIEW_SLOT_H_

#include <cstdint>

#include <QString>

#include "engine/engine.h"

namespace tw {

// The program's one preview: a song heard outside the mix, from the database browser, the
// music library, the record editor or the playlist builder. Starting a preview frees the one
// before it, so two windows can never play over each other. It sets no end sync: the window
// showing the preview asks Playing() on its main-thread tick and stops when it says no, so
// nothing of the preview runs on the mixing thread. Main thread.
class PreviewSlot {
 public:
  explicit PreviewSlot(engine::Engine& engine) : engine_(engine) {}
  PreviewSlot(const PreviewSlot&) = delete;
  PreviewSlot& operator=(const PreviewSlot&) = delete;
  ~PreviewSlot() { Stop(); }

  // Frees the current preview and plays the file from its start; false (and nothing plays)
  // when it cannot be opened.
  bool Play(const QString& absolute_path);
  // Frees the current preview and opens the file without playing it, for a window that places
  // and starts it itself (the record editor plays from its cursor); null when it cannot be
  // opened. The stream stays the slot's: the next Play, Open or Stop frees it.
  engine::Channel Open(const QString& absolute_path);
  // The stream of the current preview (null without one).
  engine::Channel stream() const { return stream_; }
  // Stops and frees the preview; harmless when none exists.
  void Stop();
  // True while a preview exists and has not reached its end.
  bool Playing() const;
  bool Exists() const { return static_cast<bool>(stream_); }

  // Position and length in bytes of the 44100 Hz stereo 16-bit rendering; 0 without preview.
  int64_t PositionBytes() const;
  int64_t LengthBytes() const;
  void SetPositionBytes(int64_t bytes);
  // Seconds of a byte count of the current preview (0 without one).
  double BytesToSeconds(int64_t bytes) const;

 private:
  engine::Engine& engine_;
  engine::Channel stream_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_AUDIO_PREVIEW_SLOT_H_
