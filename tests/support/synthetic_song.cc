/*
 * Renders a synthetic dance track from a SongPlan, a list of parts each spanning some bars with
 * instruments on or off, and records what a detector should find: beats, downbeats, mean tempo,
 * intro and break sections. SynthesizeSong expands parts into bars, lays out beat times with
 * optional tempo drift, adds drum, bass, pad, melody and vocal voices into a Mix buffer using
 * generators seeded from the plan, scales down the peak and finally calls FindSections.
 * TestSetPlans builds a varied set of plans from per-index seeds, and WriteSyntheticSong saves a
 * song as a 16-bit stereo WAV, optionally converting it with an external encoder.
 */
#include "support/synthetic_song.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

namespace tw::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBeatsPerBar = 4;
// A noise swell marks the first bar of each 8-bar phrase, counted from the song's first bar.
constexpr int kPhraseBars = 8;

// Sums voices into a double buffer of frames at kSyntheticRate, and owns one generator shared by
// every noise voice, so the noise each voice gets depends on the order in which voices are added.
class Mix {
 public:
  Mix(size_t frames, uint32_t seed) : samples_(frames, 0.0), noise_(seed) {}

  // Adds `voice(t)` for `length` seconds from `at`.
  template <typename Voice>
  void Add(double at, double length, Voice voice) {
    // The start is rounded to the nearest frame and the voice gets the time since its own start;
    // frames before 0 are dropped and those past the end cut off.
    const long first = std::lround(at * kSyntheticRate);
    const long count = static_cast<long>(length * kSyntheticRate);
    // The voice runs here, before Add returns, so lambdas may capture locals by reference.
    for (long i = 0; i < count; ++i) {
      const long n = first + i;
      if (n < 0) continue;
      if (n >= static_cast<long>(samples_.size())) break;
      samples_[static_cast<size_t>(n)] += voice(static_cast<double>(i) / kSyntheticRate);
    }
  }
  double Noise() { return uniform_(noise_); }
  // The difference of successive white values, a first-difference high-pass; last_white_ carries
  // over between voices.
  double HighNoise() {
    const double white = Noise();
    const double high = white - last_white_;
    last_white_ = white;
    return high;
  }
  std::vector<double>& Samples() { return samples_; }

 private:
  std::vector<double> samples_;
  std::mt19937 noise_;
  std::uniform_real_distribution<double> uniform_{-1.0, 1.0};
  double last_white_ = 0;
};

// MIDI note to frequency: 69 gives 440 Hz, 57 gives 220 Hz.
double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }

// One period of a sung vowel at `f0`: harmonics weighted by three formants.
std::vector<float> VowelTable(double f0, int vowel) {
  static const double kFormants[3][3] = {{730, 1090, 2440}, {530, 1840, 2480}, {570, 840, 2410}};
  constexpr int kSize = 2048;
  std::vector<float> table(kSize, 0.0f);
  double norm = 0;
  for (int h = 1; h * f0 < 3800; ++h) {
    const double f = h * f0;
    double gain = 0;
    for (const double formant : kFormants[vowel % 3]) {
      const double d = (f - formant) / (0.12 * formant);
      gain += std::exp(-d * d);
    }
    gain = gain / h + 0.02 / h;
    norm += gain;
    for (int i = 0; i < kSize; ++i) {
      table[static_cast<size_t>(i)] += static_cast<float>(gain * std::sin(2 * kPi * h * i / kSize));
    }
  }
  for (float& v : table) v = static_cast<float>(v / norm);
  return table;
}

// One chord of a progression, relative to the song's key.
struct Chord {
  int root;  // semitones above the key
  bool minor;
};

// True when every bar in [start, start+count) has the flag.
bool AllBars(const std::vector<const SongPart*>& bars, int start, int count, bool SongPart::*flag) {
  for (int j = start; j < start + count; ++j) {
    if (!(bars[static_cast<size_t>(j)]->*flag)) return false;
  }
  return true;
}

// Ties count: 2 of 4 bars is enough.
bool MostBars(const std::vector<const SongPart*>& bars, int start, int count,
              bool SongPart::*flag) {
  int n = 0;
  for (int j = start; j < start + count; ++j) n += bars[static_cast<size_t>(j)]->*flag ? 1 : 0;
  return 2 * n >= count;
}

// Start and end are the beat times at the block's first bar and just past its last; the beat is
// always set, and bass, melody and vocal go by majority of bars.
TruthSection Section(const std::vector<const SongPart*>& bars, const std::vector<double>& times,
                     int start_bar, int block_bars) {
  TruthSection s;
  s.found = true;
  s.start = times[static_cast<size_t>(start_bar * kBeatsPerBar)];
  s.end = times[static_cast<size_t>((start_bar + block_bars) * kBeatsPerBar)];
  s.block_beats = block_bars * kBeatsPerBar;
  s.beat = true;
  s.bass = MostBars(bars, start_bar, block_bars, &SongPart::bass);
  s.melody = MostBars(bars, start_bar, block_bars, &SongPart::melody);
  s.vocal = MostBars(bars, start_bar, block_bars, &SongPart::vocal);
  return s;
}

// The intro is the first aligned block of all-kick bars, trying 8, then 4, then 2 bars; the break
// is the last such block starting at or after the intro's end, so the two never overlap. Either
// stays not found when no block qualifies.
void FindSections(const std::vector<const SongPart*>& bars, const std::vector<double>& times,
                  SongTruth& truth) {
  const int count = static_cast<int>(bars.size());
  int intro_end = 0;
  for (const int block : {8, 4, 2}) {
    for (int s = 0; s + block <= count; s += block) {
      if (AllBars(bars, s, block, &SongPart::kick)) {
        truth.intro = Section(bars, times, s, block);
        intro_end = s + block;
        break;
      }
    }
    if (truth.intro.found) break;
  }
  for (const int block : {8, 4, 2}) {
    // The last aligned start that fits: 44 bars with block 8 start at 32.
    for (int s = (count - block) / block * block; s >= intro_end; s -= block) {
      if (AllBars(bars, s, block, &SongPart::kick)) {
        truth.brk = Section(bars, times, s, block);
        break;
      }
    }
    if (truth.brk.found) break;
  }
}

}  // namespace

SyntheticSong SynthesizeSong(const SongPlan& plan) {
  SyntheticSong song;
  // One pointer per bar into plan.parts, which must stay alive for the call.
  std::vector<const SongPart*> bars;
  for (const SongPart& part : plan.parts) {
    for (int b = 0; b < part.bars; ++b) bars.push_back(&part);
  }
  const int bar_count = static_cast<int>(bars.size());
  const int beat_count = bar_count * kBeatsPerBar;
  // Beat times from the pickup to the final downbeat (index beat_count), one more after it.
  std::vector<double> times;
  const double first_period = 60.0 / plan.bpm;
  // The first bar starts after the silence and the pickup, so pickup hits land at or after time 0.
  double t = plan.silence_seconds + plan.pickup_beats * first_period;
  for (int k = 0; k <= beat_count + 1; ++k) {
    times.push_back(t);
    // Tempo changes linearly with beat index: at 120 BPM with drift 0.01 the middle beat runs at
    // 120.6 and the last at about 121.2.
    const double bpm = plan.bpm * (1 + plan.drift * k / beat_count);
    t += 60.0 / bpm;
  }
  const double tail = plan.final_hit ? 2.5 : 0.3;
  // The buffer ends the tail after the final downbeat, so the extra beat time only serves as the
  // end of the last beat.
  const double length = times[static_cast<size_t>(beat_count)] + tail;
  Mix mix(static_cast<size_t>(length * kSyntheticRate), plan.seed);
  // A separate generator, with a seed derived from the plan's, for musical choices, apart from the
  // noise stream of Mix.
  std::mt19937 random(plan.seed * 7919u + 13u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);

  // Drawn once per song in this order; reordering the draws changes every song's content.
  const int key = static_cast<int>(random() % 12);
  static const Chord kProgressions[3][4] = {{{0, true}, {8, false}, {3, false}, {10, false}},
                                            {{0, false}, {7, false}, {9, true}, {5, false}},
                                            {{0, true}, {5, true}, {10, false}, {3, false}}};
  const Chord* progression = kProgressions[random() % 3];
  const bool bass_eighths = random() % 2 == 0;
  const int vowel = static_cast<int>(random() % 3);

  // Phase 48s + 3.3(1 - e^(-s/0.03)) gives a pitch falling from 158 Hz toward 48 Hz with a 30 ms
  // time constant.
  const auto kick = [&](double at, double gain) {
    mix.Add(at, 0.3, [gain](double s) {
      return gain * std::exp(-s / 0.07) *
             std::sin(2 * kPi * (48 * s + 110 * 0.03 * (1 - std::exp(-s / 0.03))));
    });
  };
  // A noise burst plus a decaying 190 Hz tone, drawing a fresh noise value per frame.
  const auto snare = [&](double at, double gain) {
    mix.Add(at, 0.2, [&mix, gain](double s) {
      return gain * (std::exp(-s / 0.045) * mix.Noise() +
                     0.6 * std::exp(-s / 0.05) * std::sin(2 * kPi * 190 * s));
    });
  };
  // High-passed noise lasting five decay constants.
  const auto hat = [&](double at, double decay, double gain) {
    mix.Add(at, 5 * decay, [&mix, decay, gain](double s) {
      return gain * std::exp(-s / decay) * mix.HighNoise();
    });
  };
  // A 60 ms attack, held for `seconds`, then a 40 ms fade within 0.15 s more, with a second
  // harmonic at 0.3.
  const auto chord_tone = [&](double at, double seconds, double hz, double gain) {
    mix.Add(at, seconds + 0.15, [=](double s) {
      const double envelope =
          std::min(1.0, s / 0.06) * (s > seconds ? std::exp(-(s - seconds) / 0.04) : 1.0);
      return gain * envelope * (std::sin(2 * kPi * hz * s) + 0.3 * std::sin(4 * kPi * hz * s));
    });
  };

  // The pickup: snare hits on the beats before the first bar.
  for (int p = plan.pickup_beats; p >= 1; --p) {
    // Spaced at the first beat period before the first bar; with no silence the earliest lands at
    // 0.
    snare(times[0] - p * first_period, 0.4);
  }
  std::vector<float> vowel_table;
  for (int j = 0; j < bar_count; ++j) {
    const SongPart& part = *bars[static_cast<size_t>(j)];
    // The progression repeats every 4 bars, whatever the part.
    const Chord chord = progression[j % 4];
    const double bar_start = times[static_cast<size_t>(j * kBeatsPerBar)];
    const double bar_end = times[static_cast<size_t>((j + 1) * kBeatsPerBar)];
    // The pad sits two octaves above this root.
    const double root_midi = 33 + key + chord.root;  // A1 upwards
    if (part.kick && j % kPhraseBars == 0) {
      mix.Add(bar_start, 1.5,
              [&mix](double s) { return 0.12 * std::exp(-s / 0.5) * mix.HighNoise(); });
    }
    if (part.pad) {
      for (const int interval : {0, chord.minor ? 3 : 4, 7}) {
        chord_tone(bar_start, bar_end - bar_start, Hz(root_midi + 24 + interval), 0.05);
      }
    }
    for (int b = 0; b < kBeatsPerBar; ++b) {
      const size_t k = static_cast<size_t>(j * kBeatsPerBar + b);
      const double beat = times[k];
      const double next = times[k + 1];
      // Swing is a fraction of the beat: 0.5 puts the off-beat halfway, 0.65 later.
      const double off = beat + plan.swing * (next - beat);
      if (part.kick) {
        // Four on the floor kicks every beat; backbeat kicks beats 0 and 2, plus a softer one
        // after beat 1 of odd bars.
        if (plan.kick_pattern == KickPattern::kFourOnTheFloor || b % 2 == 0) kick(beat, 0.8);
        if (plan.kick_pattern == KickPattern::kBackbeat && b == 1 && j % 2 == 1) kick(off, 0.6);
      }
      // Zero-based beats 1 and 3.
      if (part.snare && b % 2 == 1) snare(beat, 0.35);
      if (part.hats) {
        hat(beat, 0.012, 0.12);
        hat(off, 0.03, 0.15);
      }
      if (part.bass) {
        const double hz = Hz(root_midi);
        const auto note = [&](double at, double seconds) {
          mix.Add(at, seconds, [=](double s) {
            const double envelope = std::min(1.0, s / 0.008) * std::min(1.0, (seconds - s) / 0.01);
            return 0.28 * envelope *
                   (std::sin(2 * kPi * hz * s) + 0.25 * std::sin(4 * kPi * hz * s));
          });
        };
        // Eighth-note bass adds a note on the beat; the off-beat note always plays; each lasts 90%
        // of its gap.
        if (bass_eighths) note(beat + 0.01, 0.9 * (off - beat));
        note(off, 0.9 * (next - off));
      }
      if (part.melody) {
        for (const double at : {beat, off}) {
          // 45% of the eighth-note slots stay silent; notes come from the natural minor scale,
          // sometimes an octave up.
          if (unit(random) < 0.45) continue;
          static const int kScale[] = {0, 2, 3, 5, 7, 8, 10, 12};
          const double hz = Hz(57 + key % 7 + kScale[random() % 8] + 12 * (random() % 2));
          mix.Add(at, 0.35, [hz](double s) {
            const double x = std::fmod(hz * s, 1.0);
            const double triangle = 4 * std::abs(x - 0.5) - 1;
            return 0.12 * std::min(1.0, s / 0.004) * std::exp(-s / 0.15) * triangle;
          });
        }
      }
      // Only on beats 0 and 2, each with an 85% chance; the vowel moves with the bar.
      if (part.vocal && b % 2 == 0 && unit(random) < 0.85) {
        // A sung note of about two beats, with vibrato, starting a little after the beat.
        static const int kNotes[] = {0, 3, 5, 7, 10};
        const double f0 = Hz(52 + key % 5 + kNotes[random() % 5]);
        // The table is replaced for each note, but Add reads it before returning, so the reference
        // below only sees this note's table.
        vowel_table = VowelTable(f0, vowel + j);
        const double seconds = 1.7 * (next - beat);
        double phase = 0;
        const std::vector<float>& table = vowel_table;
        mix.Add(beat + 0.03, seconds, [&table, &phase, f0, seconds](double s) {
          const double hz = f0 * std::pow(2.0, 0.4 / 12 * std::sin(2 * kPi * 5.5 * s));
          // Phase accumulates because vibrato (±0.4 semitone at 5.5 Hz) changes the frequency each
          // frame.
          phase = std::fmod(phase + hz / kSyntheticRate, 1.0);
          const double envelope = std::min(1.0, s / 0.05) * std::min(1.0, (seconds - s) / 0.08);
          return 0.22 * envelope * table[static_cast<size_t>(phase * table.size()) % table.size()];
        });
      }
    }
  }
  // A kick and the first chord's triad at the closing downbeat, ringing through the 2.5 s tail.
  if (plan.final_hit) {
    const double at = times[static_cast<size_t>(beat_count)];
    kick(at, 0.8);
    const Chord chord = progression[0];
    for (const int interval : {0, chord.minor ? 3 : 4, 7}) {
      mix.Add(at, tail, [hz = Hz(33 + key + 24 + interval)](double s) {
        return 0.06 * std::exp(-s / 0.5) * std::sin(2 * kPi * hz * s);
      });
    }
  }
  song.mono.resize(mix.Samples().size());
  double peak = 0;
  for (const double v : mix.Samples()) peak = std::max(peak, std::abs(v));
  // Only louder mixes are scaled: a peak of 1.9 gives gain 0.5.
  const double gain = peak > 0.95 ? 0.95 / peak : 1.0;
  for (size_t i = 0; i < song.mono.size(); ++i) {
    song.mono[i] = static_cast<float>(mix.Samples()[i] * gain);
  }

  SongTruth& truth = song.truth;
  // With a final hit the closing downbeat is a beat; without, beats end with the last bar's last
  // beat.
  const int last_beat = plan.final_hit ? beat_count : beat_count - 1;
  for (int k = -plan.pickup_beats; k <= last_beat; ++k) {
    // Pickup beats come before the first bar at the first beat period.
    truth.beats.push_back(k < 0 ? times[0] + k * first_period : times[static_cast<size_t>(k)]);
  }
  // Every fourth beat from the first bar; pickup beats have no downbeat.
  for (int k = 0; k <= last_beat; k += kBeatsPerBar) {
    truth.downbeats.push_back(times[static_cast<size_t>(k)]);
  }
  // Mean tempo over the bars, pickup excluded: 128 beats over 60 s give 128 BPM.
  truth.bpm = 60.0 * beat_count / (times[static_cast<size_t>(beat_count)] - times[0]);
  truth.steady = plan.drift == 0;
  FindSections(bars, times, truth);
  return song;
}

// Four 8-bar parts, 32 bars in all.
SongPlan ShortSongPlan(double bpm, uint32_t seed) {
  SongPlan plan;
  plan.name = "short";
  plan.bpm = bpm;
  plan.seed = seed;
  plan.parts = {{8, true, false, true, false, false, false, false},
                {8, true, true, true, true, true, true, false},
                {8, false, false, false, false, true, false, true},
                {8, true, true, true, true, false, false, false}};
  return plan;
}

std::vector<SongPlan> TestSetPlans(int count) {
  std::vector<SongPlan> plans;
  for (int i = 0; i < count; ++i) {
    // Each plan has its own generator seeded from its index, so plan i is the same whatever
    // `count` is.
    std::mt19937 random(static_cast<uint32_t>(1000 + i));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SongPlan plan;
    plan.seed = static_cast<uint32_t>(i + 1);
    // Every fifth song between 140 and 150, where half-tempo readings were common; the rest
    // spread over 70 to 180, most with two decimals.
    double bpm = i % 5 == 0 ? 140 + 10 * unit(random) : 70 + 110 * unit(random);
    // Every third tempo becomes whole, the rest keep hundredths: 123.456 gives 123 or 123.46.
    bpm = i % 3 == 0 ? std::round(bpm) : std::round(bpm * 100) / 100;
    plan.bpm = bpm;
    plan.kick_pattern = i % 3 == 1 ? KickPattern::kBackbeat : KickPattern::kFourOnTheFloor;
    if (i % 6 == 5) plan.swing = 0.6 + 0.07 * unit(random);
    // Drift for indexes 7, 20, 33...: faster for odd ones, slower for even.
    if (i % 13 == 7) plan.drift = (i % 2 ? 1 : -1) * (0.004 + 0.008 * unit(random));
    // Drawn for every plan, so later draws stay in step whether the layout uses them or not.
    const bool vocal = unit(random) < 0.6;
    const bool melody = unit(random) < 0.7;
    const bool hats_in_breakdown = i % 4 == 2;
    const SongPart drums{8, true, false, true, false, false, false, false};
    const SongPart groove{8, true, true, true, true, true, false, false};
    const SongPart full{16, true, true, true, true, true, melody, vocal};
    const SongPart breakdown{8, false, false, hats_in_breakdown, false, true, melody, vocal};
    const SongPart outro{8, true, true, true, i % 2 == 0, false, false, false};
    std::string kind;
    // The layout cycles with index mod 6; case 4 alternates by index mod 12.
    switch (i % 6) {
      case 0:  // drums-only intro
        plan.parts = {drums, groove, full, breakdown, full, outro};
        kind = "drums-intro";
        break;
      case 1:  // a beatless phrase first
        plan.parts = {{8, false, false, false, false, true, melody, false},
                      groove,
                      full,
                      breakdown,
                      full,
                      outro};
        kind = "pad-intro";
        break;
      case 2:  // silence first
        plan.silence_seconds = 0.5 + 2.5 * unit(random);
        plan.parts = {drums, full, breakdown, full, outro};
        kind = "silence-first";
        break;
      case 3:  // a pickup before the first bar
        plan.pickup_beats = 1 + static_cast<int>(random() % 3);
        plan.parts = {drums, groove, full, breakdown, full, outro};
        kind = "pickup";
        break;
      case 4:  // short: the break is a looped 4-bar block after the breakdown
        if (i % 12 == 4) {
          plan.parts = {drums,
                        {8, false, false, false, true, true, melody, vocal},
                        {4, true, true, true, true, false, false, false}};
          kind = "loop-outro";
        } else {
          plan.parts = {groove, full, breakdown, {16, true, true, true, true, true, false, false}};
          kind = "groove-intro";
        }
        break;
      default:  // a long breakdown without the kick and a long outro
        plan.parts = {drums,
                      full,
                      {16, false, false, true, true, true, melody, vocal},
                      full,
                      {16, true, false, true, false, false, false, false}};
        plan.final_hit = false;
        kind = "long-breakdown";
        break;
    }
    char name[96];
    // Index 7 gives a pad intro with drift and backbeat: "07-pad-intro-<bpm>-drift-backbeat".
    std::snprintf(name, sizeof name, "%02d-%s-%.2f%s%s%s", i, kind.c_str(), bpm,
                  plan.swing > 0.5 ? "-swing" : "", plan.drift != 0 ? "-drift" : "",
                  plan.kick_pattern == KickPattern::kBackbeat ? "-backbeat" : "");
    plan.name = name;
    plans.push_back(plan);
  }
  return plans;
}

// The mono samples go to both channels of 16-bit PCM at kSyntheticRate, 4 bytes per frame, all
// header fields little-endian.
bool WriteSyntheticSong(const SyntheticSong& song, const std::string& base,
                        const std::string& format, std::string* written_path) {
  const std::string wav = base + ".wav";
  {
    std::ofstream out(wav, std::ios::binary);
    const auto put = [&out](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const uint32_t data_bytes = static_cast<uint32_t>(song.mono.size() * 4);
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after it plus the data.
    put(36 + data_bytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kSyntheticRate, 4);
    put(kSyntheticRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(data_bytes, 4);
    for (const float v : song.mono) {
      // Clamped to -1 to 1, scaled by 32767, and the same value written to both channels.
      const auto s = static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767));
      put(static_cast<uint16_t>(s), 2);
      put(static_cast<uint16_t>(s), 2);
    }
    if (!out) return false;
  }
  // Any other format, "wav" among them, keeps the WAV and runs no command.
  std::string path = wav, command;
  if (format == "mp3") {
    path = base + ".mp3";
    command = "lame --quiet --nohist -b 192 '" + wav + "' '" + path + "'";
  } else if (format == "ogg") {
    path = base + ".ogg";
    command = "oggenc -Q -q 5 -o '" + path + "' '" + wav + "'";
  } else if (format == "flac") {
    path = base + ".flac";
    command = "flac --silent -f -o '" + path + "' '" + wav + "'";
  } else if (format == "aiff") {
    path = base + ".aiff";
    command = "sox '" + wav + "' '" + path + "'";
  }
  if (!command.empty()) {
    // Encoder output is discarded, and the WAV is removed whether or not it succeeded.
    const bool ok = std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    std::remove(wav.c_str());
    if (!ok) return false;
  }
  // Set only on success; the pointer may be null.
  if (written_path) *written_path = path;
  return true;
}

}  // namespace tw::test
