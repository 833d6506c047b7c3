/*
 * Holds at most one preview stream: Open and Play first stop and free the previous one, and Stop
 * resets the handle to null, so the byte accessors return 0 without a stream. Play opens and then
 * starts from the beginning, freeing the stream again if the engine refuses to play it.
 */
#include "audio/preview_slot.h"

#include <string>

#include <QFile>

namespace tw {

engine::Channel PreviewSlot::Open(const QString& absolute_path) {
  Stop();
  stream_ = engine_.CreateStream(QFile::encodeName(absolute_path).toStdString(),
                                 engine::StreamKind::kPlayable);
  return stream_;
}

bool PreviewSlot::Play(const QString& absolute_path) {
  if (!Open(absolute_path)) return false;
  if (!engine_.Play(stream_, true)) {
    Stop();
    return false;
  }
  return true;
}

void PreviewSlot::Stop() {
  if (!stream_) return;
  engine_.Stop(stream_);
  engine_.Free(stream_);
  stream_ = {};
}

bool PreviewSlot::Playing() const {
  // Checks the position as well as the state, so a stream at its length counts as finished even if
  // its state still reads playing.
  return stream_ && engine_.State(stream_) == engine::PlayState::kPlaying &&
         engine_.Position(stream_) < engine_.Length(stream_);
}

int64_t PreviewSlot::PositionBytes() const {
  return stream_ ? engine_.PositionBytes(stream_).value : 0;
}

int64_t PreviewSlot::LengthBytes() const {
  return stream_ ? engine_.LengthBytes(stream_).value : 0;
}

void PreviewSlot::SetPositionBytes(int64_t bytes) {
  if (stream_) engine_.SetPosition(stream_, engine::Bytes(bytes));
}

double PreviewSlot::BytesToSeconds(int64_t bytes) const {
  return stream_ ? engine_.BytesToSeconds(stream_, engine::Bytes(bytes)).value : 0.0;
}

}  // namespace tw
