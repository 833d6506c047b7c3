// Song analysis on the synthetic test set: songs whose beats, bars, intro and break are known
// by construction, encoded as WAV, AIFF, MP3 and OGG. Reports the tempo, beat, bar and section
// figures, the confidence threshold that keeps accepted suggestions right, and the time per
// song. Usage: bench_analysis [--count N] [--dir DIR] [--memory] [--only SUBSTRING] [--verbose]
//   [--from N]
//   --from N skips the first N songs: songs 0-63 tuned the analysis, later ones did not.
//   --dir keeps the encoded set between runs (it is made once); --memory analyses the
//   synthesized samples without encoding them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QString>

#include "analysis/song_analysis.h"
#include "engine/decoder.h"
#include "engine/tempo.h"
#include "library/core/detect_tempo.h"
#include "support/synthetic_song.h"
#include "timing_stats.h"

namespace {

using tw::analysis::SongAnalysis;
using tw::test::SongTruth;

// Synthesizes each planned test song, analyses it from an encoded file or straight from memory,
// and scores the tempo, beats, bar phase, intro and break against the truth built into the song.
// Each song becomes a Row that is printed as soon as it is scored; after the loop the rows are
// totalled against goals and swept over confidence thresholds. kBeatTolerance, 35 ms, is the one
// window used throughout: it decides beat matches, downbeat hits and exact section starts.
constexpr double kBeatTolerance = 0.035;
// The formats the program plays. FLAC is not among them (the engine refuses it), so the
// lossless half of the set is WAV and AIFF.
constexpr const char* kFormats[] = {"wav", "flac", "mp3", "ogg"};

// One-to-one matches within the tolerance, greedy in time order.
struct BeatScore {
  // Harmonic mean of precision and recall, so both surplus and missing beats lower it.
  double f_measure = 0;
  double within_10ms = 0;  // share of matched beats within 10 ms
  double mean_error_ms = 0;
};

// Walks both lists in order with one cursor into found, so each found beat can match at most one
// true beat. Example: truth {1.0, 1.5} and found {0.95, 1.02, 1.49} match 1.02 (20 ms off) and
// 1.49 (10 ms off); precision 2/3, recall 1, F 0.8, within_10ms 0.5, mean error 15 ms. Both lists
// must be sorted in time.
BeatScore ScoreBeats(const std::vector<double>& truth, const std::vector<double>& found) {
  BeatScore s;
  // Either list empty scores zero on every figure.
  if (truth.empty() || found.empty()) return s;
  size_t j = 0, matched = 0, close = 0;
  double error = 0;
  for (const double t : truth) {
    while (j < found.size() && found[j] < t - kBeatTolerance) ++j;
    // A found beat later than t plus the tolerance stays at the cursor and can still match the
    // next true beat.
    if (j < found.size() && std::abs(found[j] - t) <= kBeatTolerance) {
      ++matched;
      error += std::abs(found[j] - t);
      close += std::abs(found[j] - t) <= 0.010 ? 1 : 0;
      // Consumes the matched beat so it cannot count twice.
      ++j;
    }
  }
  const double precision = static_cast<double>(matched) / static_cast<double>(found.size());
  const double recall = static_cast<double>(matched) / static_cast<double>(truth.size());
  s.f_measure = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
  s.within_10ms = matched ? static_cast<double>(close) / static_cast<double>(matched) : 0;
  s.mean_error_ms = matched ? 1000 * error / static_cast<double>(matched) : 0;
  return s;
}

// Bar phase is right when nine in ten found downbeats sit on true ones.
bool BarPhaseRight(const SongTruth& truth, const std::vector<double>& downbeats) {
  // No downbeats counts as the wrong phase, not as vacuously right.
  if (downbeats.empty()) return false;
  size_t on = 0;
  for (const double d : downbeats) {
    for (const double t : truth.downbeats) {
      if (std::abs(d - t) <= kBeatTolerance) {
        ++on;
        break;
      }
    }
  }
  // Integer form of the 90 % test: 20 found downbeats need 18 on true ones.
  return on * 10 >= downbeats.size() * 9;
}

struct SectionScore {
  bool within_one_beat = false;
  bool right = false;  // on the true first beat, with the true block length
};

SectionScore ScoreSection(const tw::test::TruthSection& truth,
                          const tw::analysis::SuggestedSection& found, double period) {
  SectionScore s;
  if (!truth.found || !found.found) return s;
  const double d = std::abs(found.start - truth.start);
  // Allows one beat plus the tolerance: at 120 BPM the period is 0.5 s, so up to 0.535 s off still
  // counts as near.
  s.within_one_beat = d <= period + kBeatTolerance;
  // Exact means within 35 ms and the same number of beats as the true block.
  s.right = d <= kBeatTolerance && static_cast<int>(found.beats.size()) == truth.block_beats;
  return s;
}

struct Row {
  std::string name;
  bool steady = true;
  double bpm_error = 0;
  BeatScore beats;
  bool bar_phase = false;
  SectionScore intro, brk;
  double confidence = 0;
  double ms = 0;
  double seconds = 0;
  std::string reason, error;
  int element_hits = 0, element_total = 0;
  // DetectTempo's reading (folded, 30 s window) against the folded truth, on the grid and with
  // the tracker-only estimate it used before; -1 when not measured.
  double detect_error = -1, old_detect_error = -1;
};

// The tracker-only reading DetectTempo made before the grid: same window, same fold.
double OldDetectTempo(const std::string& path) {
  // Returns 0 when the file cannot be opened, which the caller then reads as a large error.
  auto decoder = tw::engine::OpenDecoder(path);
  if (!decoder) return 0;
  const int rate = decoder->Format().sample_rate;
  const tw::library::TempoWindow window = tw::library::TempoAnalysisWindow(
      static_cast<float>(static_cast<double>(decoder->LengthFrames()) / rate));
  // The window bounds are truncated to whole seconds before being turned into frames, so a start
  // of 12.7 s becomes 12 s, 529200 frames at 44.1 kHz; the last argument is the geometric mean of
  // 70 and 160, about 105.8.
  const double bpm = tw::engine::EstimateTempoBpm(
      *decoder, static_cast<int64_t>(window.start_seconds) * rate,
      static_cast<int64_t>(window.end_seconds - window.start_seconds) * rate,
      std::sqrt(70.0 * 160.0));
  return tw::library::FoldTempo(static_cast<float>(bpm));
}

void CountElements(const tw::test::TruthSection& t, const tw::analysis::SuggestedSection& f,
                   Row& row) {
  // Counts nothing unless both sides have the section, so element_total can be less than 8 per
  // song.
  if (!t.found || !f.found) return;
  const bool pairs[][2] = {{t.beat, f.beat.present},
                           {t.bass, f.bass.present},
                           {t.melody, f.melody.present},
                           {t.vocal, f.vocal.present}};
  for (const auto& p : pairs) {
    row.element_hits += p[0] == p[1] ? 1 : 0;
    ++row.element_total;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Unknown arguments are ignored, and an option missing its value is skipped.
  int count = 64;
  std::string dir = "/tmp/tw-analysis-set";
  std::string only;
  bool memory = false;
  bool verbose = false;
  int from = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--count") && i + 1 < argc)
      count = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      dir = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
      only = argv[++i];
    else if (!std::strcmp(argv[i], "--memory"))
      memory = true;
    else if (!std::strcmp(argv[i], "--verbose"))
      verbose = true;
    else if (!std::strcmp(argv[i], "--from") && i + 1 < argc)
      from = std::atoi(argv[++i]);
  }
  // Made even with --memory, where nothing is written there.
  std::filesystem::create_directories(dir);
  std::vector<Row> rows;
  tw::bench::Stats per_minute, cpu_per_minute;
  std::printf("%-40s %5s %8s %6s %5s %4s %5s %5s %5s %6s  %s\n", "song", "fmt", "dBPM", "F35",
              "<10ms", "bar", "intro", "break", "conf", "ms", "reason");
  // The plan index decides both --from and the format, so a song keeps the same format whatever
  // --from or --only select.
  const auto plans = tw::test::TestSetPlans(count);
  for (size_t i = 0; i < plans.size(); ++i) {
    const tw::test::SongPlan& plan = plans[i];
    if (static_cast<int>(i) < from) continue;
    if (!only.empty() && plan.name.find(only) == std::string::npos) continue;
    const tw::test::SyntheticSong song = tw::test::SynthesizeSong(plan);
    // Formats rotate by index: songs 0, 4, 8 use the first entry, 1, 5, 9 the second, and so on.
    const char* format = memory ? "mem" : kFormats[i % 4];
    SongAnalysis a;
    std::string analysed_path;
    const auto start = tw::bench::Clock::now();
    const std::clock_t cpu_start = std::clock();
    if (memory) {
      // Analyses the mono samples as 44.1 kHz audio.
      a = tw::analysis::AnalyzeSamples({song.mono.data(), song.mono.size(), 44100});
    } else {
      const std::string base = dir + "/" + plan.name;
      std::string path = base + "." + format;
      // An existing file is reused, which is how --dir keeps the set between runs.
      if (!std::filesystem::exists(path) &&
          !tw::test::WriteSyntheticSong(song, base, format, &path)) {
        std::printf("%-40s cannot be written as %s\n", plan.name.c_str(), format);
        // A song that cannot be written gets no row and no time.
        continue;
      }
      a = tw::analysis::AnalyzeSong(path);
      analysed_path = path;
    }
    Row row;
    row.ms = tw::bench::Ms(tw::bench::Clock::now() - start);
    // std::clock counts processor time of the whole process, kept apart from the wall time above.
    const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    row.seconds = static_cast<double>(song.mono.size()) / 44100;
    // Scales each time to a 240-second song: 150 ms for a 30 s song records 150 * 240 / 30 = 1200
    // ms.
    per_minute.Add(row.ms * 240 / row.seconds);
    cpu_per_minute.Add(cpu_ms * 240 / row.seconds);
    row.name = plan.name;
    row.steady = song.truth.steady;
    row.error = a.error;
    row.reason = a.reason;
    // Signed here; the summary takes its magnitude.
    row.bpm_error = a.bpm - song.truth.bpm;
    row.beats = ScoreBeats(song.truth.beats, a.beats);
    row.bar_phase = BarPhaseRight(song.truth, a.downbeats);
    const double period = 60.0 / song.truth.bpm;
    row.intro = ScoreSection(song.truth.intro, a.intro, period);
    row.brk = ScoreSection(song.truth.brk, a.brk, period);
    row.confidence = a.confidence;
    // Only file runs of steady songs measure DetectTempo, since it reads a path; the others keep
    // -1.
    if (!analysed_path.empty() && song.truth.steady) {
      const double folded = tw::library::FoldTempo(static_cast<float>(song.truth.bpm));
      row.detect_error = std::abs(
          tw::library::DetectTempo(QString::fromStdString(analysed_path)).toDouble() - folded);
      row.old_detect_error = std::abs(OldDetectTempo(analysed_path) - folded);
    }
    CountElements(song.truth.intro, a.intro, row);
    CountElements(song.truth.brk, a.brk, row);
    // Sections print "ok" when exact, "~1" when within a beat, "X" otherwise.
    std::printf("%-40s %5s %8.3f %6.3f %5.2f %4s %5s %5s %5.2f %6.0f  %s%s\n", row.name.c_str(),
                format, row.bpm_error, row.beats.f_measure, row.beats.within_10ms,
                row.bar_phase ? "ok" : "X",
                row.intro.right ? "ok" : (row.intro.within_one_beat ? "~1" : "X"),
                row.brk.right ? "ok" : (row.brk.within_one_beat ? "~1" : "X"), row.confidence,
                row.ms, row.error.c_str(), row.reason.c_str());
    // Details are printed only for songs where a section is not exactly right.
    if (verbose && !(row.intro.right && row.brk.right)) {
      const auto show = [](const char* what, const tw::test::TruthSection& t,
                           const tw::analysis::SuggestedSection& f) {
        std::printf("    %s: truth %.3f-%.3f (%d beats), found %.3f-%.3f (%zu beats, conf %.2f)\n",
                    what, t.start, t.end, t.block_beats, f.start, f.end, f.beats.size(),
                    f.confidence);
      };
      show("intro", song.truth.intro, a.intro);
      show("break", song.truth.brk, a.brk);
      std::printf("    first sound %.3f, last sound %.3f, first beat %.3f\n", a.first_sound,
                  a.last_sound, a.beats.empty() ? 0.0 : a.beats.front());
    }
    // Flushed per song so progress shows when output is piped.
    std::fflush(stdout);
    rows.push_back(row);
  }
  // No rows, as when --only matches nothing or --from passes the count, exits with 1 and no
  // summary.
  if (rows.empty()) return 1;

  int steady = 0, tempo_ok = 0, bars_ok = 0, sections = 0, sections_near = 0, sections_right = 0,
      songs_right = 0, element_hits = 0, element_total = 0;
  double f_sum = 0, close_sum = 0, error_sum = 0;
  for (const Row& r : rows) {
    if (r.steady) {
      ++steady;
      // Tempo counts only for steady songs; the other figures average over all rows.
      tempo_ok += std::abs(r.bpm_error) <= 0.05 ? 1 : 0;
    }
    f_sum += r.beats.f_measure;
    close_sum += r.beats.within_10ms;
    error_sum += r.beats.mean_error_ms;
    bars_ok += r.bar_phase ? 1 : 0;
    sections += 2;
    sections_near += (r.intro.within_one_beat ? 1 : 0) + (r.brk.within_one_beat ? 1 : 0);
    sections_right += (r.intro.right ? 1 : 0) + (r.brk.right ? 1 : 0);
    songs_right += r.intro.right && r.brk.right ? 1 : 0;
    element_hits += r.element_hits;
    element_total += r.element_total;
  }
  const double n = static_cast<double>(rows.size());
  int detect_songs = 0, detect_new = 0, detect_old = 0, detect_new_near = 0, detect_old_near = 0;
  for (const Row& r : rows) {
    // Rows with -1 were not measured and are left out of both counts.
    if (r.detect_error < 0) continue;
    ++detect_songs;
    detect_new += r.detect_error <= 0.05 ? 1 : 0;
    detect_old += r.old_detect_error <= 0.05 ? 1 : 0;
    detect_new_near += r.detect_error <= 0.5 ? 1 : 0;
    detect_old_near += r.old_detect_error <= 0.5 ? 1 : 0;
  }
  std::printf("\nsongs: %zu (%d with a steady tempo)\n", rows.size(), steady);
  std::printf("tempo within 0.05 BPM (steady songs):      %5.1f%%  (goal 95%%)\n",
              100.0 * tempo_ok / std::max(1, steady));
  std::printf("beat F-measure at +-35 ms (mean):          %6.3f  (goal 0.97)\n", f_sum / n);
  std::printf("matched beats within 10 ms (mean share):   %5.1f%%; mean error %.1f ms\n",
              100 * close_sum / n, error_sum / n);
  std::printf("bar phase right:                           %5.1f%%  (goal 95%%)\n",
              100 * bars_ok / n);
  std::printf("section start within one beat:             %5.1f%%  (goal 90%%)\n",
              100.0 * sections_near / sections);
  std::printf("section exactly right (start and length):  %5.1f%%\n",
              100.0 * sections_right / sections);
  std::printf("songs with intro and break both right:     %5.1f%%  (goal 80%%)\n",
              100 * songs_right / n);
  std::printf("element flags agreeing with the truth:     %5.1f%%\n",
              100.0 * element_hits / std::max(1, element_total));
  if (detect_songs > 0) {
    std::printf(
        "DetectTempo (30 s window, folded), %d steady songs: within 0.05 BPM %d on the "
        "grid, %d before; within 0.5 BPM %d on the grid, %d before\n",
        detect_songs, detect_new, detect_old, detect_new_near, detect_old_near);
  }
  std::printf("\nconfidence threshold: accepted songs right / share of songs accepted\n");
  // At each threshold a song is accepted when its confidence reaches the threshold and the
  // analysis reported no error; the printed share is how many accepted songs have intro and break
  // both exact. Example: 10 rows, 6 at or above 0.5 with no error, 5 of them exact, print 83.3 %
  // right and 60.0 % of songs.
  for (const double threshold : {0.0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}) {
    int accepted = 0, right = 0;
    for (const Row& r : rows) {
      if (r.confidence < threshold || !r.error.empty()) continue;
      ++accepted;
      right += r.intro.right && r.brk.right ? 1 : 0;
    }
    std::printf("  %.1f: %5.1f%% right, %5.1f%% of songs\n", threshold,
                accepted ? 100.0 * right / accepted : 0.0, 100 * accepted / n);
  }
  per_minute.Print(memory ? "analysis per 4 minutes (in memory)" : "decode+analysis per 4 minutes");
  cpu_per_minute.Print("the same in processor time");
  return 0;
}
