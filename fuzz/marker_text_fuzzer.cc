// Marker texts, beat lists and time entries as they come from song rows and playlist files:
// any text reads as a number or a list without a crash, undefined behaviour or a hang, and the
// beat grid built from the numbers read always has its 32 lines.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "data/marker_text.h"
#include "playlist/beat_grid.h"
#include "playlist/playlist_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const float seconds = MarkerSeconds(text);
  // Whatever was read survives a write and a read.
  if (std::isfinite(seconds)) {
    const QString written = MarkerText(seconds, 4);
    (void)MarkerSeconds(written);
  }
  const std::vector<float> beats = ParseBeatList(text);
  if (static_cast<int>(beats.size()) != BeatListCount(text)) std::abort();
  (void)ParseTimeEntry(text);
  (void)BareNumber(seconds);

  // The text as a stored beat list for sections made from its own first numbers.
  const float start = beats.size() > 0 ? beats[0] : seconds;
  const float end = beats.size() > 1 ? beats[1] : start + 10;
  const float repeat = beats.size() > 4 ? beats[4] : 1;
  const SectionLoop loop{beats.size() > 2 ? beats[2] : 0, beats.size() > 3 ? beats[3] : 0,
                         std::fabs(repeat) < 1e9f ? static_cast<int64_t>(repeat) : 1};
  const QString grid = NormaliseBeatList(text, start, end, loop);
  if (BeatListCount(grid) != kSectionBeats) std::abort();
  return 0;
}
