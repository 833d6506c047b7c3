#ifndef TUNEWRIGHT_ANALYSIS_SONG_ANALYSIS_H_
#define TUNEWRIGHT_ANALYSIS_SONG_ANALYSIS_H_

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace tw::analysis {

// Every suggested intro and break spans this many beats, loop repeats included.
inline constexpr int kSectionBeats = 32;

// One element of a section (beat, bass, melody, vocal) and how sure the analysis is of it,
// from 0 (a guess) to 1.
struct ElementFlag {
  bool present = false;
  double confidence = 0;
};

// A loop inside a section that is shorter than 32 beats: [start, end) played `repeat` more
// times after the section's block, so that the block and its repeats make 32 beats.
struct SectionLoop {
  double start = 0;
  double end = 0;
  int repeat = 0;
};

// A suggested intro or break, on the beat grid. Times are seconds from the start of the
// decoded audio.
struct SuggestedSection {
  bool found = false;
  double start = 0;  // the section's first beat
  double end = 0;    // the beat after its block: start + block length
  // The block's beats from `start` inclusive: 32 without a loop, fewer with one.
  std::vector<double> beats;
  bool has_loop = false;
  SectionLoop loop;
  ElementFlag beat, bass, melody, vocal;
  double confidence = 0;
};

// The 32 beat times a section plays: its block's beats, then the loop's beats repeated on the
// same spacing. Empty for a section not found.
std::vector<double> PlayedBeats(const SuggestedSection& section);

// What the analysis finds in one song.
struct SongAnalysis {
  // Non-empty when the song could not be analysed (unreadable, too short, cancelled); the
  // other fields are then empty or 0.
  std::string error;
  double bpm = 0;  // the grid's tempo, not folded
  // Overall confidence in [0, 1]: how far the suggestion can be taken as it is.
  double confidence = 0;
  // Every beat of the song on the fitted grid, and the first beat of each 4/4 bar among them.
  std::vector<double> beats;
  std::vector<double> downbeats;
  double beat_confidence = 0;
  double downbeat_confidence = 0;
  double first_sound = 0;
  double last_sound = 0;
  // EBU R128 short-term loudness (LUFS) at each beat of `beats`; -70 for silence.
  std::vector<float> beat_loudness;
  SuggestedSection intro;
  SuggestedSection brk;  // the break (outro)
  // Plain words on why the confidence is low ("tempo drifts", ...); empty when it is high.
  std::string reason;
  double length_seconds = 0;
};

// Decoded samples to analyse: mono (a downmix), `sample_rate` frames per second.
struct MonoAudio {
  const float* samples = nullptr;
  size_t frames = 0;
  int sample_rate = 0;
};

// Analyses decoded mono audio. `cancel` (may be null) is polled between stages; a cancelled
// analysis returns with error "cancelled". Keeps no state: safe on any thread, never on the
// mixing thread (it allocates and takes about a second for a 4-minute song).
SongAnalysis AnalyzeSamples(const MonoAudio& audio, const std::atomic<bool>* cancel = nullptr);

// The tempo of the beat grid alone (no bars, loudness or sections), not folded, for a tempo
// reading of part of a song: 0 when it holds no steady beat or is shorter than about 8
// seconds. Safe on any thread.
double AnalyzeTempo(const MonoAudio& audio);

// Decodes the audio file at `path` (any format the engine reads) and analyses it.
SongAnalysis AnalyzeSong(const std::string& path, const std::atomic<bool>* cancel = nullptr);

}  // namespace tw::analysis

#endif  // TUNEWRIGHT_ANALYSIS_SONG_ANALYSIS_H_
