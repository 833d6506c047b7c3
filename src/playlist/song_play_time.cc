/*
 * Gives a song's running time in a mix from its position: the first song plays to its break end, a
 * middle song from its intro end to its break end, and both are extended by the break loop's
 * repeats. The last song plays from its intro end to the end of its file, whose length the probe
 * measures. EngineSongLength passes the path to the engine in the filesystem's encoding.
 */
#include "playlist/song_play_time.h"

#include <QFile>

#include "engine/decoder.h"

namespace tw {

SongLengthProbe EngineSongLength() {
  return [](const QString& path) -> double {
    return engine::ProbeLengthSeconds(QFile::encodeName(path).toStdString());
  };
}

float SongPlayTime(int position, float introend, float breakend, float breakloopstart,
                   float breakloopend, int64_t breaklooprepeat, const QString& path,
                   const SongLengthProbe& song_length) {
  // Example: a loop from 10 s to 12 s repeated 3 times adds 6 s.
  const float loop_extension =
      breakloopstart + breakloopend > 0
          ? static_cast<float>(breaklooprepeat) * (breakloopend - breakloopstart)
          : 0.0f;
  switch (position) {
    case kFirstSong:
      return breakend + loop_extension;
    case kMiddleSong:
      return breakend - introend + loop_extension;
    case kLastSong: {
      // Without a probe the length is -1, so the result is -1 - introend.
      const double length = song_length ? song_length(path) : -1.0;
      return static_cast<float>(length) - introend;
    }
    default:
      return 0.0f;
  }
}

}  // namespace tw
