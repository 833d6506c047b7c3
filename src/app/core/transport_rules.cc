/*
 * Pure rules for the playing view: the now-playing lines, the position slider's range, the mapping
 * between slider and stream, the transition length and the spectrum bars. Slider values are
 * milliseconds and stream times are seconds. SliderValueFor maps stream time onto the slider by
 * removing a shortened song's cut and the intro of later tracks; SeekSeconds maps back by adding
 * them, rounding to whole seconds on the way.
 */
#include "app/core/transport_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "playlist/beat_grid.h"

namespace tw {
namespace {

float BreakLength(const PlaylistEntry& e) {
  return SectionLength(e.breakstart, e.breakend, e.breakloopstart, e.breakloopend,
                       e.breaklooprepeat);
}

// Milliseconds for the sliders; times read from hand-edited files may lie beyond what an int
// holds, and converting those would be undefined.
int Milliseconds(double ms) {
  // NaN also fails this test, so it maps to the int minimum.
  if (!(ms > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (ms >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(ms);
}

}  // namespace

NowPlayingText NowPlayingLines(const PlaylistEntry& s) {
  NowPlayingText text;
  // Without both artist and title, only the file name is shown and no flag is allowed.
  if (s.artist.isEmpty() || s.title.isEmpty()) {
    text.lines[0] = s.filename;
    return text;
  }
  text.lines[0] = s.artist + " - " + s.title;
  const QString catno = s.catno.isEmpty() ? QString() : " (" + s.catno + ")";
  // A year that is not a number reads as 0, which counts as undated.
  const bool dated = s.year.toInt() >= 1900;
  if (dated && !s.label.isEmpty()) {
    text.lines[1] = s.year + ", " + s.label + catno;
  } else if (dated) {
    text.lines[1] = s.year + catno;
  } else if (!s.label.isEmpty()) {
    text.lines[1] = s.label + catno;
  }
  text.lines[2] = s.country;
  text.flag_allowed = true;
  return text;
}

// Playtime 200 s, a break of 15.4 s rounded to 15, and a next intro prefix of 4 give (200 − 15 −
// 4) × 1000 − 100 = 180900.
int PositionSliderMaximum(const PlaylistEntry& a, float next_introprefix, bool last_entry) {
  double length = a.playtime;
  if (!last_entry) length -= std::round(BreakLength(a));
  length = (length - next_introprefix) * 1000.0;
  if (!last_entry || a.shortened) length -= 100;
  return Milliseconds(length);
}

int SliderValueFor(const PlaylistEntry& a, double stream_seconds) {
  double p = std::round(stream_seconds);
  // After the cut, stream time runs ahead of the slider by the cut's length.
  if (a.shortened && p > a.skipstart) p -= a.skipend - a.skipstart;
  if (a.track > 1) p -= a.introend;
  // Times at or before 0 give −1.
  return p > 0 ? Milliseconds(p * 1000) : -1;
}

double SeekSeconds(const PlaylistEntry& a, int slider_value, int slider_maximum) {
  // Integer division drops the milliseconds, so 65999 becomes 65 s.
  double t = slider_value / 1000;
  if (a.track > 1) t = std::round(t + a.introend);
  if (a.shortened && t > a.skipstart) t = std::round(t + (a.skipend - a.skipstart));
  // A seek within 2 s of the slider's end is moved 2 s earlier.
  if (slider_value > slider_maximum - 2000) t -= 2;
  return t;
}

int TransitionSeconds(const PlaylistEntry& a, const PlaylistEntry& b, bool fading) {
  double d = std::round(std::round(BreakLength(a)) + a.breakcontinue);
  // The next song's intro prefix is added only when neither the mix fades nor that song's intro
  // fades.
  if (!fading && !b.introfade) d = std::round(d + b.introprefix);
  return static_cast<int>(d);
}

// Sixteen bands with edges at round(2^(x·10/15)) up to bin 1023. Colliding low edges are pushed
// one bin apart, so every band reads at least one bin, and bin 0 is never read.
std::array<int, 16> SpectrumBars(const std::array<float, 1024>& magnitudes, int height) {
  std::array<int, 16> bars{};
  int b0 = 0;
  for (int x = 0; x < 16; ++x) {
    int b1 = static_cast<int>(std::lround(std::pow(2.0, x * 10.0 / 15.0)));
    b1 = std::min(b1, 1023);
    if (b1 <= b0) b1 = b0 + 1;
    float peak = 0;
    for (int i = b0 + 1; i <= b1; ++i) peak = std::max(peak, magnitudes[static_cast<size_t>(i)]);
    b0 = b1;
    // A bar is 3·√peak·height − 4 pixels, clamped to [0, height].
    const long y = std::lround(std::sqrt(peak) * 3 * height - 4);
    bars[static_cast<size_t>(x)] = static_cast<int>(std::clamp<long>(y, 0, height));
  }
  return bars;
}

}  // namespace tw
