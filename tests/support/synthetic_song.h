// Songs synthesized with their truth known by construction: every beat, every downbeat, the
// intro and break a DJ would mark, and the elements each of those holds. For the analysis
// tests (a few short songs) and its benchmark (the full set, encoded in four formats).
#ifndef TUNEWRIGHT_TESTS_SUPPORT_SYNTHETIC_SONG_H_
#define TUNEWRIGHT_TESTS_SUPPORT_SYNTHETIC_SONG_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

// One stretch of bars and what plays in it.
struct SongPart {
  int bars = 8;
  bool kick = false;
  bool snare = false;  // on two and four
  bool hats = false;   // eighths, swung by the song's swing
  bool bass = false;
  bool pad = false;  // chords, changing every bar
  bool melody = false;
  bool vocal = false;
};

enum class KickPattern { kFourOnTheFloor, kBackbeat };

struct SongPlan {
  std::string name;
  double bpm = 120;
  // Tempo change from the first beat to the last, as a share of `bpm` (0.01: 1% faster).
  double drift = 0;
  // Where the off-beat eighth falls, as a share of the beat: 0.5 straight, 0.66 swung.
  double swing = 0.5;
  double silence_seconds = 0;  // before the music
  int pickup_beats = 0;        // a snare fill on the last beats before the first bar
  KickPattern kick_pattern = KickPattern::kFourOnTheFloor;
  bool final_hit = true;  // a kick and a ringing chord on the downbeat after the last bar
  std::vector<SongPart> parts;
  uint32_t seed = 1;
};

struct TruthSection {
  bool found = false;
  double start = 0;
  double end = 0;
  int block_beats = 0;  // 32, or fewer with a loop
  bool beat = false, bass = false, melody = false, vocal = false;
};

struct SongTruth {
  double bpm = 0;  // the mean tempo
  bool steady = true;
  std::vector<double> beats;      // every beat from the pickup to the last bar's last beat
  std::vector<double> downbeats;  // the first beat of every bar
  TruthSection intro;
  TruthSection brk;
};

struct SyntheticSong {
  std::vector<float> mono;  // 44100 Hz
  SongTruth truth;
};

inline constexpr int kSyntheticRate = 44100;

// Renders `plan`. The intro is the first 8-bar phrase (counted from the first bar) whose
// bars all have a kick; the break the last such phrase after it; where the song has none
// after the intro, the last 4-bar (then 2-bar) block with a kick, to be looped.
SyntheticSong SynthesizeSong(const SongPlan& plan);

// The benchmark's set: `count` plans, varied over tempos from 70 to 180 (fractional), intros
// with drums only, after silence, with a pickup or after a beatless phrase, breakdowns
// without the kick, outros, vocal and melody layers, swing and a few drifting tempos.
std::vector<SongPlan> TestSetPlans(int count);

// A short song for unit tests: drums-only intro (8 bars), a full phrase, a breakdown without
// the kick, and a drums-and-bass outro phrase.
SongPlan ShortSongPlan(double bpm, uint32_t seed);

// Writes `song` as 16-bit stereo WAV; then, for "mp3", "ogg", "aiff" and "flac", encodes it
// with lame, oggenc, sox or flac and removes the WAV. False when writing or the encoder fails.
bool WriteSyntheticSong(const SyntheticSong& song, const std::string& path_without_extension,
                        const std::string& format, std::string* written_path);

}  // namespace tw::test

#endif  // TUNEWRIGHT_TESTS_SUPPORT_SYNTHETIC_SONG_H_
