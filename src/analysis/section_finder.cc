#include "analysis/section_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw::analysis {
namespace {

constexpr int kBeatsPerBar = 4;
constexpr int kPhraseBars = kSectionBeats / kBeatsPerBar;
// A bar has a beat when its kick reaches this share of the song's usual kick.
constexpr double kKickShare = 0.4;
// A block has a beat when at least this many of its bars do (a fill may drop the kick once).
constexpr int kMissingBarsAllowed = 1;
// Another phrase alignment wins over the one starting with the music only when its
// boundaries change this much more.
constexpr double kAlignmentPreference = 1.5;
constexpr int kMinimumBoundaries = 3;

// The rise of sub-bass energy at a beat: linear, so a bass line under a pad counts for
// little beside a kick.
double KickNear(const OnsetEnvelopes& e, double seconds) {
  const long centre = std::lround(seconds / e.StepSeconds());
  const std::vector<float>& energy = e.band_energy[0];
  double best = 0;
  // Silence before the song: a kick on its very first sample still rises.
  for (long i = std::max(0L, centre - 2); i <= centre + 2; ++i) {
    if (i >= static_cast<long>(energy.size())) break;
    const double before = i > 0 ? energy[static_cast<size_t>(i - 1)] : 0.0;
    best = std::max<double>(best, energy[static_cast<size_t>(i)] - before);
  }
  return best;
}

double BandMean(const OnsetEnvelopes& e, int band, double from, double to) {
  const size_t a = static_cast<size_t>(std::max(0.0, from / e.StepSeconds()));
  const size_t b = std::min(e.band_energy[band].size(), static_cast<size_t>(to / e.StepSeconds()));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += e.band_energy[band][i];
  return b > a ? sum / static_cast<double>(b - a) : 0;
}

struct Bars {
  std::vector<double> start;  // downbeat times, one more than bars (the end of the last)
  std::vector<double> kick;
  std::vector<bool> has_beat;
  std::vector<double> novelty;  // change into each bar from the one before
  int first_music = 0;          // the first bar starting at or after the first sound
  size_t Count() const { return kick.size(); }
};

Bars MeasureBars(const SectionInput& in) {
  Bars bars;
  const OnsetEnvelopes& e = *in.envelopes;
  for (size_t i = static_cast<size_t>(in.first_downbeat); i < in.beats.size(); i += kBeatsPerBar) {
    bars.start.push_back(in.beats[i]);
  }
  if (bars.start.size() < 2) return bars;
  const size_t count = bars.start.size() - 1;
  std::vector<std::array<double, OnsetEnvelopes::kBands>> bands(count);
  for (size_t j = 0; j < count; ++j) {
    // The second strongest of the bar's four: a backbeat kicks twice a bar, and one stray
    // hit does not make a beat.
    std::array<double, kBeatsPerBar> kicks{};
    const size_t first_beat = static_cast<size_t>(in.first_downbeat) + j * kBeatsPerBar;
    for (size_t b = 0; b < kBeatsPerBar; ++b) kicks[b] = KickNear(e, in.beats[first_beat + b]);
    std::sort(kicks.begin(), kicks.end());
    bars.kick.push_back(kicks[kBeatsPerBar - 2]);
    for (int b = 0; b < OnsetEnvelopes::kBands; ++b) {
      bands[j][static_cast<size_t>(b)] =
          std::log10(1e-6 + BandMean(e, b, bars.start[j], bars.start[j + 1]));
    }
  }
  std::vector<double> sorted = bars.kick;
  std::sort(sorted.begin(), sorted.end());
  const double usual = sorted[sorted.size() * 3 / 4];
  for (const double k : bars.kick) bars.has_beat.push_back(usual > 0 && k >= kKickShare * usual);

  bars.novelty.assign(count, 0);
  for (size_t j = 1; j < count; ++j) {
    double change = bars.has_beat[j] != bars.has_beat[j - 1] ? 2.0 : 0.0;
    for (size_t b = 0; b < OnsetEnvelopes::kBands; ++b) {
      change += std::abs(bands[j][b] - bands[j - 1][b]);
    }
    bars.novelty[j] = change;
  }
  while (static_cast<size_t>(bars.first_music) < count &&
         bars.start[static_cast<size_t>(bars.first_music)] < in.first_sound - 0.25 * in.period) {
    ++bars.first_music;
  }
  return bars;
}

// Phrase offset from the first bar of music, and how clearly the music marks it.
int PhraseAlignment(const Bars& bars, double* clarity) {
  double scores[kPhraseBars] = {};
  int counts[kPhraseBars] = {};
  for (size_t j = static_cast<size_t>(bars.first_music) + 1; j < bars.Count(); ++j) {
    const size_t r = (j - static_cast<size_t>(bars.first_music)) % kPhraseBars;
    scores[r] += bars.novelty[j];
    ++counts[r];
  }
  for (int r = 0; r < kPhraseBars; ++r) scores[r] = counts[r] ? scores[r] / counts[r] : 0;
  int best = 0;
  for (int r = 1; r < kPhraseBars; ++r) {
    if (scores[r] > scores[best]) best = r;
  }
  // Another alignment needs a few boundaries of its own to show.
  if (scores[best] < kAlignmentPreference * scores[0] || counts[best] < kMinimumBoundaries)
    best = 0;
  double second = 0;
  for (int r = 0; r < kPhraseBars; ++r) {
    if (r != best) second = std::max(second, scores[r]);
  }
  *clarity =
      scores[best] > 0 ? std::clamp(2 * (scores[best] - second) / scores[best], 0.0, 1.0) : 0.0;
  return best;
}

int BeatBars(const Bars& bars, size_t start, size_t length) {
  int n = 0;
  for (size_t j = start; j < start + length; ++j) n += bars.has_beat[j] ? 1 : 0;
  return n;
}

SuggestedSection MakeSection(const SectionInput& in, const Bars& bars, size_t start_bar,
                             size_t block_bars) {
  SuggestedSection s;
  s.found = true;
  const size_t first_beat = static_cast<size_t>(in.first_downbeat) + start_bar * kBeatsPerBar;
  const size_t block_beats = block_bars * kBeatsPerBar;
  for (size_t b = first_beat; b < first_beat + block_beats; ++b) s.beats.push_back(in.beats[b]);
  s.start = s.beats.front();
  s.end = bars.start[start_bar + block_bars];
  if (block_bars < static_cast<size_t>(kPhraseBars)) {
    s.has_loop = true;
    s.loop.start = s.start;
    s.loop.end = s.end;
    s.loop.repeat = kPhraseBars / static_cast<int>(block_bars) - 1;
  }
  const int with_beat = BeatBars(bars, start_bar, block_bars);
  s.confidence = static_cast<double>(with_beat) / static_cast<double>(block_bars);
  s.beat = {true, s.confidence};
  return s;
}

}  // namespace

SectionSuggestion SuggestSections(const SectionInput& in) {
  SectionSuggestion out;
  const Bars bars = MeasureBars(in);
  if (bars.Count() < static_cast<size_t>(kPhraseBars)) {
    out.reason = "too short for a 32-beat section";
    return out;
  }
  double clarity = 0;
  const int alignment = PhraseAlignment(bars, &clarity);
  const size_t count = bars.Count();
  const size_t music = static_cast<size_t>(bars.first_music);
  // The last beat of a block sounds from its start, and may die away before the next.
  const double last = in.last_sound + in.period;

  size_t intro_end_bar = music;
  for (const size_t block : {size_t{8}, size_t{4}, size_t{2}}) {
    const int allowed = block == 8 ? kMissingBarsAllowed : 0;
    for (size_t s = music + static_cast<size_t>(alignment) % block; s + block <= count;
         s += block) {
      if (BeatBars(bars, s, block) >= static_cast<int>(block) - allowed) {
        out.intro = MakeSection(in, bars, s, block);
        intro_end_bar = s + block;
        break;
      }
    }
    if (out.intro.found) break;
  }
  for (const size_t block : {size_t{8}, size_t{4}, size_t{2}}) {
    const int allowed = block == 8 ? kMissingBarsAllowed : 0;
    const size_t phase = (music + static_cast<size_t>(alignment)) % block;
    for (size_t s = count - block; s + block <= count && s >= intro_end_bar; --s) {
      if (s % block != phase) continue;
      if (bars.start[s + block] <= last &&
          BeatBars(bars, s, block) >= static_cast<int>(block) - allowed) {
        out.brk = MakeSection(in, bars, s, block);
        break;
      }
      if (s == 0) break;
    }
    if (out.brk.found) break;
  }
  for (SuggestedSection* s : {&out.intro, &out.brk}) {
    if (!s->found) continue;
    // An unclear phrase boundary halves the trust in where the section starts.
    s->confidence *= 0.5 + 0.5 * clarity;
    if (s->has_loop) s->confidence *= 0.8;
  }
  if (!out.intro.found) {
    out.reason = "no 32 beats with a kick after the music starts";
  } else if (!out.brk.found) {
    out.reason = "no beat before the end for a break";
  } else if (clarity < 0.3) {
    out.reason = "the phrases are not clearly marked";
  }
  return out;
}

}  // namespace tw::analysis
