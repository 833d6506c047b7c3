#include "analysis/beat_grid.h"

#include <dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>

namespace tw::analysis {
namespace {

// Below this many tracked beats no tempo is trustworthy.
constexpr size_t kMinimumBeats = 8;
// The tracker's own prior: its lag ranges are centred on it.
constexpr double kTrackerPreferredBpm = 120.0;
// Tempo range the metrical check keeps the beat in: songs are mixed between 70 and 180 BPM.
constexpr double kSlowestBpm = 68.0;
constexpr double kFastestBpm = 185.0;
// Off-beats carrying at least this share of the beats' low and mid attacks are beats
// themselves (a half-time reading of a fast song); alternate beats carrying less than this
// share are off-beats (a double-time reading).
constexpr double kDoubleShare = 0.55;
constexpr double kHalveShare = 0.25;
// A snare or kick on one beat in four stands this many times above each of the other three.
constexpr double kLoneHitRatio = 2.0;
// The fit's search windows around each predicted beat, narrowing as the grid settles.
constexpr double kSearchWindows[] = {0.03, 0.025, 0.015, 0.015};
// An attack weaker than this (log10 energy ratio: about 2 dB) is no beat.
constexpr double kMinimumAttack = 0.2;
// The attack measure leads the sound by about this much (it marks the hop the attack falls
// in, from that hop's start), as measured on synthesized kicks.
constexpr double kAttackLatency = -0.0024;
// A drifting fit is taken only when it shifts the grid by this much somewhere and lowers the
// residuals by this share.
constexpr double kMinimumDriftSeconds = 0.006;
constexpr double kDriftGain = 0.3;
// The last beat of a song is an attack within this of its loudest passages.
constexpr float kEndAttackBelowLoudestDb = 20.0f;
// The pulse search: attacks at least 25 ms apart, above 1% of the loudest, at most 1200 of
// them; tempos within 8% of the tracker's in steps of 0.1%, then 0.005%; a tempo change over
// the song of up to 2% in steps of 0.25%, tried when it raises the pulse at all (the fit to the
// attacks decides).
constexpr double kOnsetSpacing = 0.025;
constexpr float kOnsetFloor = 0.01f;
constexpr size_t kMaxOnsets = 1200;
constexpr double kPulseRange = 0.08;
constexpr double kCoarseStep = 0.001;
constexpr double kFineStep = 0.00005;
constexpr double kMaxDrift = 0.02;
constexpr double kDriftStep = 0.0025;
constexpr double kDriftGainNeeded = 1.02;
// The pulse searched for is the tracker's tempo doubled (every eighth note carries attacks,
// so no off-beat bass or snare cancels it) unless that passes this.
constexpr double kFastestPulseBpm = 370;

struct Point {
  double k, t, w;
};

// Least-squares line (or parabola) through weighted points.
bool Fit(const std::vector<Point>& points, bool quadratic, BeatGrid& grid) {
  // Normal equations of up to three unknowns, solved by Cramer's rule.
  double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
  for (const Point& p : points) {
    double kp = 1;
    for (int i = 0; i < 5; ++i) {
      s[i] += p.w * kp;
      if (i < 3) r[i] += p.w * kp * p.t;
      kp *= p.k;
    }
  }
  if (!quadratic) {
    const double det = s[0] * s[2] - s[1] * s[1];
    if (points.size() < 2 || std::abs(det) < 1e-12) return false;
    grid.origin = (r[0] * s[2] - s[1] * r[1]) / det;
    grid.period = (s[0] * r[1] - s[1] * r[0]) / det;
    grid.curve = 0;
    return grid.period > 0;
  }
  const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  const auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double det = det3(m);
  if (points.size() < 3 || std::abs(det) < 1e-12) return false;
  double x[3];
  for (int c = 0; c < 3; ++c) {
    double a[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a[i][j] = j == c ? r[i] : m[i][j];
    }
    x[c] = det3(a) / det;
  }
  grid.origin = x[0];
  grid.period = x[1];
  grid.curve = x[2];
  return grid.period > 0;
}

double WeightedRms(const std::vector<Point>& points, const BeatGrid& grid) {
  double sum = 0, weight = 0;
  for (const Point& p : points) {
    const double d = p.t - grid.Time(p.k);
    sum += p.w * d * d;
    weight += p.w;
  }
  return weight > 0 ? std::sqrt(sum / weight) : 1.0;
}

// The strongest attack within `window` of `t`, its time refined between fine values.
bool AttackNear(const std::vector<float>& rise, double hop, float floor, double t, double window,
                Point& out) {
  const long low = std::max(2L, static_cast<long>(std::floor((t - window) / hop)));
  const long high =
      std::min(static_cast<long>(rise.size()) - 2, static_cast<long>((t + window) / hop));
  long best = -1;
  float value = floor;
  for (long i = low; i <= high; ++i) {
    if (rise[static_cast<size_t>(i)] > value) {
      value = rise[static_cast<size_t>(i)];
      best = i;
    }
  }
  if (best < 0) return false;
  const double a = rise[static_cast<size_t>(best - 1)];
  const double b = value;
  const double c = rise[static_cast<size_t>(best + 1)];
  const double denominator = a - 2 * b + c;
  const double shift = denominator < 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0;
  out.t = (static_cast<double>(best) + shift) * hop - kAttackLatency;
  out.w = value;
  return true;
}

// The rise of a band's energy (linear, so a quiet bass note under a kick counts for little)
// around step value `v`.
double BandAccent(const OnsetEnvelopes& e, int band, double v) {
  const long centre = std::lround(v);
  const std::vector<float>& energy = e.band_energy[band];
  double best = 0;
  for (long i = std::max(1L, centre - 2); i <= centre + 2; ++i) {
    if (i >= static_cast<long>(energy.size())) break;
    const size_t u = static_cast<size_t>(i);
    best = std::max<double>(best, energy[u] - energy[u - 1]);
  }
  return best;
}

// Returns how many of the tracker's beats make one (0.5, 1 or 2) and, for 2, which of them
// (0 or 1) is the first beat.
struct Level {
  double beats_per_beat = 1;
  int shift = 0;
};

// The grid counted in beats `level.beats_per_beat` times as long.
BeatGrid Relevel(const BeatGrid& g, Level level) {
  BeatGrid out = g;
  const double m = level.beats_per_beat, s = level.shift;
  out.origin = g.origin + g.period * s + g.curve * s * s;
  out.period = m * g.period + 2 * m * g.curve * s;
  out.curve = m * m * g.curve;
  return out;
}

Level CheckMetricalLevel(const OnsetEnvelopes& e, size_t first, size_t last, const BeatGrid& line) {
  constexpr int kSub = 0, kMid = 2;
  double on[3] = {0, 0, 0}, off[3] = {0, 0, 0}, even[3] = {0, 0, 0}, odd[3] = {0, 0, 0};
  double mid_by_four[4] = {0, 0, 0, 0}, sub_by_four[4] = {0, 0, 0, 0};
  const double k_first = std::ceil((static_cast<double>(first) - line.origin) / line.period);
  for (double k = k_first;; k += 1) {
    const double v = line.Time(k);
    if (v + line.period > static_cast<double>(last)) break;
    for (const int band : {kSub, kMid}) {
      const double a = BandAccent(e, band, v);
      on[band] += a;
      off[band] += BandAccent(e, band, v + line.period / 2);
      (static_cast<long>(k) % 2 == 0 ? even : odd)[band] += a;
      (band == kMid ? mid_by_four : sub_by_four)[static_cast<long>(k - k_first) % 4] += a;
    }
  }
  const double bpm = 60.0 / (line.period * e.StepSeconds());
  const bool kick_between = off[kSub] >= kDoubleShare * on[kSub];
  const bool snare_between = off[kMid] >= on[kMid];
  const bool can_double = bpm * 2 <= kFastestBpm;
  const bool can_halve = bpm / 2 >= kSlowestBpm;
  if (((kick_between || snare_between) && can_double) || bpm < kSlowestBpm) return {0.5, 0};
  const bool odd_weak = odd[kSub] < even[kSub];
  const double strong_sub = std::max(even[kSub], odd[kSub]);
  const double weak_sub = std::min(even[kSub], odd[kSub]);
  const double strong_mid = odd_weak ? even[kMid] : odd[kMid];
  const double weak_mid = odd_weak ? odd[kMid] : even[kMid];
  // A snare, or a kick, on one beat in four is a backbeat at half this tempo.
  const auto lone = [](const double(&by_four)[4]) {
    int top = 0;
    for (int i = 1; i < 4; ++i) {
      if (by_four[i] > by_four[top]) top = i;
    }
    for (int i = 0; i < 4; ++i) {
      if (i != top && by_four[i] * kLoneHitRatio > by_four[top]) return false;
    }
    return by_four[top] > 0;
  };
  const bool lone_snare = lone(mid_by_four) || lone(sub_by_four);
  if ((weak_sub < kHalveShare * strong_sub && weak_mid < strong_mid && can_halve) ||
      (lone_snare && can_halve) || bpm > kFastestBpm) {
    // The beats of the half tempo are those with the kick.
    return {2, odd_weak ? 0 : 1};
  }
  return {};
}

struct Onset {
  double t, w;
};

// The low attacks between `from` and `to`: local peaks of the low rise, the strongest
// kMaxOnsets of them, weighted by the square root of their rise so the bass still counts
// beside the kick.
std::vector<Onset> LowOnsets(const OnsetEnvelopes& e, double from, double to) {
  const std::vector<float>& rise = e.fine_low_rise;
  const long reach = std::lround(kOnsetSpacing / e.fine_seconds);
  const long first = std::max(reach, static_cast<long>(from / e.fine_seconds));
  const long last =
      std::min(static_cast<long>(rise.size()) - reach, static_cast<long>(to / e.fine_seconds));
  float loudest = 0;
  for (long i = first; i < last; ++i) loudest = std::max(loudest, rise[static_cast<size_t>(i)]);
  std::vector<Onset> onsets;
  for (long i = first; i < last; ++i) {
    const float v = rise[static_cast<size_t>(i)];
    if (v <= kOnsetFloor * loudest) continue;
    bool peak = true;
    for (long j = i - reach; j <= i + reach && peak; ++j) {
      const float u = rise[static_cast<size_t>(j)];
      peak = u < v || (u == v && j >= i);
    }
    if (peak) onsets.push_back({FineTime(e, static_cast<size_t>(i)), std::sqrt(v / loudest)});
  }
  if (onsets.size() > kMaxOnsets) {
    std::nth_element(onsets.begin(), onsets.begin() + kMaxOnsets, onsets.end(),
                     [](const Onset& a, const Onset& b) { return a.w > b.w; });
    onsets.resize(kMaxOnsets);
  }
  return onsets;
}

// How strongly the onsets fall on a pulse of frequency f0 (per second) at time `centre`,
// changing by f1 per second: the magnitude of their sum on the unit circle, and its angle.
struct Pulse {
  double f0 = 0, f1 = 0, centre = 0, magnitude = 0, phase = 0;
};

Pulse Score(const std::vector<Onset>& onsets, double f0, double f1, double centre) {
  double re = 0, im = 0;
  for (const Onset& o : onsets) {
    const double tau = o.t - centre;
    const double turns = f0 * tau + 0.5 * f1 * tau * tau;
    const double angle = 2 * M_PI * (turns - std::floor(turns));
    re += o.w * std::cos(angle);
    im += o.w * std::sin(angle);
  }
  Pulse p{f0, f1, centre, std::hypot(re, im), 0};
  p.phase = std::atan2(im, re) / (2 * M_PI);
  return p;
}

// The strongest steady pulse within kPulseRange of `f0`, and the strongest with an even
// tempo change of up to kMaxDrift over the span (the same when none is stronger).
struct Pulses {
  Pulse steady, drifting;
};

Pulses FindPulses(const std::vector<Onset>& onsets, double f0, double span) {
  double centre = 0, weight = 0;
  for (const Onset& o : onsets) {
    centre += o.w * o.t;
    weight += o.w;
  }
  centre /= weight;
  const auto best_of = [&](double f_low, double f_high, double f_step, double d_low, double d_high,
                           double d_step) {
    Pulse best;
    for (double d = d_low; d <= d_high + 1e-12; d += d_step) {
      for (double f = f_low; f <= f_high; f += f_step) {
        const Pulse p = Score(onsets, f, f * d / span, centre);
        if (p.magnitude > best.magnitude) best = p;
      }
    }
    return best;
  };
  const double coarse = f0 * kCoarseStep;
  const double fine = f0 * kFineStep;
  Pulses out;
  const Pulse steady = best_of(f0 * (1 - kPulseRange), f0 * (1 + kPulseRange), coarse, 0, 0, 1);
  out.steady = best_of(steady.f0 - coarse, steady.f0 + coarse, fine, 0, 0, 1);
  const Pulse any = best_of(f0 * (1 - kPulseRange), f0 * (1 + kPulseRange), coarse, -kMaxDrift,
                            kMaxDrift, kDriftStep);
  if (any.f1 == 0 || any.magnitude <= kDriftGainNeeded * steady.magnitude) {
    out.drifting = out.steady;
    return out;
  }
  const double d = any.f1 * span / any.f0;
  out.drifting = best_of(any.f0 - coarse, any.f0 + coarse, fine, d - kDriftStep / 2,
                         d + kDriftStep / 2, kDriftStep / 4);
  return out;
}

// The pulse as beat times: the k-th pulse where its phase comes round for the k-th time.
BeatGrid PulseGrid(const Pulse& p) {
  BeatGrid g;
  const double c = p.phase;
  const double f3 = p.f0 * p.f0 * p.f0;
  g.origin = p.centre + c / p.f0 - p.f1 / (2 * f3) * c * c;
  g.period = 1 / p.f0 - p.f1 / f3 * c;
  g.curve = -p.f1 / (2 * f3);
  return g;
}

// Fits `grid` to the attacks of `rise` near its beats between `from` and `to`, in ever
// narrower windows; `points` gets the attacks of the last round.
BeatGrid Refine(const std::vector<float>& rise, double hop, float floor, BeatGrid grid, double from,
                double to, const std::vector<double>& windows, bool quadratic,
                std::vector<Point>& points) {
  const double k_low = std::ceil((from - grid.origin) / grid.period);
  const double k_high = std::floor((to - grid.origin) / grid.period);
  for (const double window : windows) {
    points.clear();
    const double w = std::min(window, 0.2 * grid.period);
    for (double k = k_low; k <= k_high; k += 1) {
      Point p{k, 0, 0};
      if (AttackNear(rise, hop, floor, grid.Time(k), w, p)) points.push_back(p);
    }
    BeatGrid next = grid;
    if (!Fit(points, quadratic, next)) break;
    grid = next;
  }
  return grid;
}

double Weight(const std::vector<Point>& points) {
  double sum = 0;
  for (const Point& p : points) sum += p.w;
  return sum;
}

}  // namespace

BeatGrid FitBeatGrid(const OnsetEnvelopes& e, double from, double to) {
  BeatGrid grid;
  const double step_s = e.StepSeconds();
  const size_t first = static_cast<size_t>(std::max(0.0, from / step_s));
  const size_t last = std::min(e.detection.size(), static_cast<size_t>(std::max(0.0, to / step_s)));
  // TempoTrackV2 filters the detection function in windows of 512 values taken every 128.
  if (last < first + 512 + 128) {
    grid.reason = "too short to find a beat";
    return grid;
  }
  const std::vector<double> df(e.detection.begin() + static_cast<long>(first),
                               e.detection.begin() + static_cast<long>(last));
  TempoTrackV2 tracker(static_cast<float>(e.decimated_rate), static_cast<size_t>(e.step));
  // The tracker writes one period per detection value without resizing the vector.
  std::vector<double> periods(df.size()), tempi;
  tracker.calculateBeatPeriod(df, periods, tempi, kTrackerPreferredBpm, false);
  std::vector<double> valid;
  for (const double p : periods) {
    if (p > 0) valid.push_back(p);
  }
  const std::vector<Onset> onsets = LowOnsets(e, from, to);
  if (valid.empty() || onsets.size() < kMinimumBeats) {
    grid.reason = "no steady beat";
    return grid;
  }
  std::nth_element(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2), valid.end());
  const double tracked_bpm = 60.0 / (valid[valid.size() / 2] * step_s);
  const int per_beat = 2 * tracked_bpm <= kFastestPulseBpm ? 2 : 1;
  const Pulses pulses = FindPulses(onsets, per_beat * tracked_bpm / 60, to - from);
  // The pulse is placed among all low attacks, the bass's too: snap the beats to the kicks
  // before judging which eighths are beats and at which level.
  float loudest = 0;
  for (const float v : e.fine_low_rise) loudest = std::max(loudest, v);
  const float low_floor = kOnsetFloor * loudest;
  const std::vector<double> snap_windows = {0.06, 0.03, 0.02};
  std::vector<Point> points;
  const auto to_steps = [step_s](BeatGrid g) {
    g.origin = (g.origin - step_s) / step_s;
    g.period /= step_s;
    g.curve /= step_s;
    return g;
  };
  // The beats a pulse makes, and the weight of the kicks they meet.
  const auto beats_of = [&](const Pulse& pulse, double* weight) {
    const bool quadratic = pulse.f1 != 0;
    const auto snapped = [&](const BeatGrid& g) {
      return Refine(e.fine_low_rise, e.fine_seconds, low_floor, g, from, to, snap_windows,
                    quadratic, points);
    };
    const BeatGrid tatum = PulseGrid(pulse);
    BeatGrid beat = snapped(Relevel(tatum, {static_cast<double>(per_beat), 0}));
    if (per_beat == 2) {
      const double even = Weight(points);
      const BeatGrid other = snapped(Relevel(tatum, {2, 1}));
      if (Weight(points) > even) beat = other;
    }
    const Level level = CheckMetricalLevel(e, first, last, to_steps(beat));
    if (level.beats_per_beat != 1) beat = snapped(Relevel(beat, level));
    snapped(beat);
    *weight = Weight(points);
    return beat;
  };
  double steady_weight = 0, drifting_weight = 0;
  BeatGrid beat = beats_of(pulses.steady, &steady_weight);
  bool drifting = false;
  if (pulses.drifting.f1 != 0) {
    const BeatGrid curved = beats_of(pulses.drifting, &drifting_weight);
    if (drifting_weight > kDriftGainNeeded * steady_weight) {
      beat = curved;
      drifting = true;
    }
  }
  grid.origin = beat.origin;
  grid.period = beat.period;
  grid.curve = beat.curve;

  // Fit the grid to all attacks, first near, then ever closer.
  const double k_low = std::ceil((from - grid.origin) / grid.period);
  const double k_high = std::floor((to - grid.origin) / grid.period);
  grid = Refine(e.fine_rise, e.fine_seconds, static_cast<float>(kMinimumAttack), grid, from, to,
                {std::begin(kSearchWindows), std::end(kSearchWindows)}, drifting, points);
  const double beat_count = std::max(1.0, k_high - k_low + 1);
  const double hit_rate = static_cast<double>(points.size()) / beat_count;
  if (points.size() < kMinimumBeats) {
    grid.period = 0;
    grid.reason = "no steady beat";
    return grid;
  }
  double rms = WeightedRms(points, grid);
  BeatGrid curved = grid;
  const double half_span = (k_high - k_low) / 2;
  if (drifting) {
    // A steady grid within a few milliseconds of the drifting one is the song's.
    BeatGrid line = grid;
    if (std::abs(grid.curve) * half_span * half_span > kMinimumDriftSeconds ||
        !Fit(points, false, line)) {
      grid.drifts = true;
    } else {
      grid = line;
      rms = WeightedRms(points, grid);
    }
  } else if (Fit(points, true, curved)) {
    const double curved_rms = WeightedRms(points, curved);
    if (std::abs(curved.curve) * half_span * half_span > kMinimumDriftSeconds &&
        curved_rms < (1 - kDriftGain) * rms) {
      // Refit the drifting grid to attacks found along it.
      for (int round = 0; round < 2; ++round) {
        points.clear();
        for (double k = k_low; k <= k_high; k += 1) {
          Point p{k, 0, 0};
          if (AttackNear(e.fine_rise, e.fine_seconds, static_cast<float>(kMinimumAttack),
                         curved.Time(k), 0.02, p)) {
            points.push_back(p);
          }
        }
        if (!Fit(points, true, curved)) break;
      }
      grid = curved;
      grid.drifts = true;
      rms = WeightedRms(points, grid);
    }
  }
  // A grid within 5 ms of its attacks is sure; 25 ms off is no grid.
  const double timing = std::clamp((0.025 - rms) / 0.02, 0.0, 1.0);
  const double coverage = std::clamp(hit_rate / 0.6, 0.0, 1.0);
  grid.confidence = timing * coverage;
  if (grid.drifts) {
    grid.reason = "tempo drifts";
  } else if (timing < 0.5) {
    grid.reason = "the beat is not steady";
  } else if (coverage < 0.5) {
    grid.reason = "few beats on the grid";
  }
  // Where the drift is large the grid is only an average: make that plain.
  if (grid.drifts) grid.confidence *= 0.8;
  return grid;
}

std::vector<double> GridBeats(const BeatGrid& grid, double from, double to) {
  std::vector<double> beats;
  if (grid.period <= 0) return beats;
  // A beat a little before the first sound (its attack lags) still counts.
  const double tolerance = 0.05;
  double k = std::ceil((from - tolerance - grid.origin) / grid.period) - 2;
  while (grid.Time(k) < from - tolerance) k += 1;
  // A beat on the song's first sample may come out a hair before it.
  for (; grid.Time(k) <= to; k += 1) beats.push_back(std::max(0.0, grid.Time(k)));
  return beats;
}

std::vector<double> WithoutSilentEnd(const OnsetEnvelopes& e, std::vector<double> beats) {
  if (e.fine_level_db.empty()) return beats;
  // Chord tones beating as they ring out make small rises too: an attack must also be loud.
  std::vector<float> levels = e.fine_level_db;
  const size_t at = levels.size() * 99 / 100;
  std::nth_element(levels.begin(), levels.begin() + static_cast<long>(at), levels.end());
  const float loud_enough = levels[at] - kEndAttackBelowLoudestDb;
  while (!beats.empty()) {
    Point p{0, 0, 0};
    if (AttackNear(e.fine_rise, e.fine_seconds, static_cast<float>(kMinimumAttack), beats.back(),
                   kSearchWindows[0], p)) {
      const size_t index = std::min(e.fine_level_db.size() - 1,
                                    static_cast<size_t>(std::max(0.0, p.t / e.fine_seconds)) + 2);
      if (e.fine_level_db[index] >= loud_enough) break;
    }
    beats.pop_back();
  }
  return beats;
}

}  // namespace tw::analysis
