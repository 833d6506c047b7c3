/*
 * Turns decoded audio into a song analysis. Onset envelopes come first, then the sound range, a
 * fitted beat grid, the bar phase and loudness per beat, and finally the intro and break
 * suggestions with their element flags. AnalyzeSong decodes a file to mono in pieces and hands it
 * to AnalyzeSamples. AnalyzeTempo runs only the grid stages. The envelopes are computed once and
 * shared by every later stage; the section finder gets a pointer to them that is valid only inside
 * AnalyzeSamples. Failures come back from Failed with only `error` set.
 */
#include "analysis/song_analysis.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/bar_phase.h"
#include "analysis/beat_grid.h"
#include "analysis/loudness_curve.h"
#include "analysis/onset_envelopes.h"
#include "analysis/section_finder.h"
#include "engine/decoder.h"
#include "engine/read_frames.h"

namespace tw::analysis {
namespace {

// Below this rate the decimated signal has no room for the bands (songs are 44100 Hz).
constexpr int kLowestRate = 8000;
// Shorter songs hold no 32-beat section at any tempo we mix.
constexpr double kShortestSeconds = 12.0;
// A grid meeting fewer attacks than this is no tempo (noise, a drone).
constexpr double kLowestTempoConfidence = 0.2;
// Decoded in pieces so a cancel is seen within one.
constexpr int64_t kReadFrames = 1 << 20;

// A null flag means the analysis can never be cancelled.
bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

SongAnalysis Failed(std::string message) {
  SongAnalysis a;
  a.error = std::move(message);
  return a;
}

}  // namespace

// Extends a looped block at its mean beat spacing until it holds 32 beats. For example, a 16-beat
// block from 10 s to 18 s has a spacing of 0.5 s, so 18.0, 18.5, … 25.5 are appended.
std::vector<double> PlayedBeats(const SuggestedSection& section) {
  std::vector<double> played;
  if (!section.found || section.beats.empty()) return played;
  played = section.beats;
  if (section.has_loop && section.beats.size() >= 2) {
    const double spacing =
        (section.end - section.start) / static_cast<double>(section.beats.size());
    double t = section.end;
    while (played.size() < static_cast<size_t>(kSectionBeats)) {
      played.push_back(t);
      t += spacing;
    }
  }
  // Cuts a block that holds more than 32 beats down to 32.
  played.resize(std::min(played.size(), static_cast<size_t>(kSectionBeats)));
  return played;
}

SongAnalysis AnalyzeSamples(const MonoAudio& audio, const std::atomic<bool>* cancel) {
  if (audio.sample_rate < kLowestRate) {
    return Failed("a sample rate of " + std::to_string(audio.sample_rate) +
                  " Hz is too low to analyse");
  }
  const double length = static_cast<double>(audio.frames) / audio.sample_rate;
  if (length < kShortestSeconds) return Failed("too short to analyse");
  SongAnalysis a;
  a.length_seconds = length;
  const OnsetEnvelopes envelopes = ComputeOnsetEnvelopes(audio);
  if (Cancelled(cancel)) return Failed("cancelled");
  FindSoundRange(envelopes, &a.first_sound, &a.last_sound);
  // The song is treated as silent when the sound range is empty or reversed.
  if (a.last_sound <= a.first_sound) return Failed("silent");

  BeatGrid grid;
  try {
    grid = FitBeatGrid(envelopes, a.first_sound, a.last_sound);
  } catch (const std::exception& e) {
    // The beat tracker reports what it cannot work with by throwing.
    return Failed(std::string("the beat cannot be tracked (") + e.what() + ")");
  }
  if (Cancelled(cancel)) return Failed("cancelled");
  a.reason = grid.reason;
  // No usable period is not an error: the analysis returns with only the grid's reason set, so
  // callers can tell an unreadable song from one without a beat.
  if (grid.period <= 0) return a;
  a.beats = WithoutSilentEnd(envelopes, GridBeats(grid, a.first_sound, a.last_sound));
  if (a.beats.size() < 2) {
    a.beats.clear();
    a.reason = "no steady beat";
    return a;
  }
  // The tempo over the song: the mean beat length, which is the grid's own where it is steady.
  a.bpm = a.beats.size() >= 2
              ? 60.0 * static_cast<double>(a.beats.size() - 1) / (a.beats.back() - a.beats.front())
              : grid.Bpm();
  a.beat_confidence = grid.confidence;

  // The downbeats are taken as every fourth beat from the bar phase's first downbeat, which
  // assumes 4/4.
  const BarPhase phase = FindBarPhase(envelopes, a.beats);
  if (Cancelled(cancel)) return Failed("cancelled");
  a.downbeat_confidence = phase.confidence;
  for (size_t i = static_cast<size_t>(phase.first_downbeat); i < a.beats.size(); i += 4) {
    a.downbeats.push_back(a.beats[i]);
  }
  a.beat_loudness = ShortTermLoudnessAt(audio, a.beats);

  SectionInput input;
  input.envelopes = &envelopes;
  // One bar on, so the bar holding the last sound has its end.
  input.beats = GridBeats(grid, a.first_sound, a.last_sound + 4 * 60.0 / a.bpm);
  input.first_downbeat = phase.first_downbeat;
  // The section finder gets the period of the mean tempo, not the grid's own period.
  input.period = 60.0 / a.bpm;
  input.first_sound = a.first_sound;
  input.last_sound = a.last_sound;
  SectionSuggestion sections = SuggestSections(input);
  DetectElements(envelopes, sections.intro);
  DetectElements(envelopes, sections.brk);
  a.intro = std::move(sections.intro);
  a.brk = std::move(sections.brk);

  // A missing section counts as 0. With beat 0.9, downbeat 0.7, intro 0.8 and no break, the
  // overall confidence is 0.
  const double intro = a.intro.found ? a.intro.confidence : 0;
  const double brk = a.brk.found ? a.brk.confidence : 0;
  a.confidence = std::min({a.beat_confidence, a.downbeat_confidence, intro, brk});
  // The reasons are ranked: the grid's reason wins, then the section finder's, and only then weak
  // bars below 0.5.
  if (a.reason.empty() && !sections.reason.empty()) a.reason = sections.reason;
  if (a.reason.empty() && a.downbeat_confidence < 0.5) a.reason = "the bars are not clearly marked";
  return a;
}

// Unlike AnalyzeSamples, this also rejects grids with a confidence below 0.2 and keeps beats up to
// the last sound.
double AnalyzeTempo(const MonoAudio& audio) {
  if (audio.sample_rate < kLowestRate || audio.frames == 0) return 0;
  const OnsetEnvelopes envelopes = ComputeOnsetEnvelopes(audio);
  double first = 0, last = 0;
  FindSoundRange(envelopes, &first, &last);
  if (last <= first) return 0;
  const BeatGrid grid = FitBeatGrid(envelopes, first, last);
  if (grid.period <= 0 || grid.confidence < kLowestTempoConfidence) return 0;
  const std::vector<double> beats = GridBeats(grid, first, last);
  if (beats.size() < 2) return 0;
  // The tempo is the mean beat length: 201 beats from 10 s to 110 s give 60 × 200 / 100 = 120 BPM.
  return 60.0 * static_cast<double>(beats.size() - 1) / (beats.back() - beats.front());
}

SongAnalysis AnalyzeSong(const std::string& path, const std::atomic<bool>* cancel) {
  std::string message;
  std::unique_ptr<engine::Decoder> decoder;
  try {
    decoder = engine::OpenDecoder(path, &message);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  // A decoder that fails without a message still yields an error.
  if (!decoder) return Failed(message.empty() ? "cannot be decoded" : message);
  const int channels = decoder->Format().channels;
  const int rate = decoder->Format().sample_rate;
  if (channels <= 0) return Failed("has no audio channels");
  const int64_t length = decoder->LengthFrames();
  std::vector<float> mono;
  mono.reserve(static_cast<size_t>(std::max<int64_t>(0, length)));
  // Reading in pieces of 2^20 frames lets the cancel flag be checked before each piece.
  for (int64_t start = 0; start < length; start += kReadFrames) {
    if (Cancelled(cancel)) return Failed("cancelled");
    const int64_t got = engine::AppendMonoFloat(*decoder, start, kReadFrames, &mono);
    if (got <= 0) break;
    if (got < std::min(kReadFrames, length - start)) break;  // a cut file: analyse what is there
  }
  return AnalyzeSamples({mono.data(), mono.size(), rate}, cancel);
}

}  // namespace tw::analysis
