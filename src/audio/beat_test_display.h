#ifndef TUNEWRIGHT_AUDIO_BEAT_TEST_DISPLAY_H_
#define TUNEWRIGHT_AUDIO_BEAT_TEST_DISPLAY_H_

#include <cstdint>

#include <QString>

#include "data/song_record.h"

namespace tw {

enum class TestSection { kIntro, kBreak };

// One section of a record as the beat sync test reads it.
struct TestedSection {
  float start = 0;
  float end = 0;
  float loop_start = 0;
  float loop_end = 0;
  int64_t loop_repeat = 0;
  QString beat_list;

  bool HasLoop() const { return loop_start > 0 && loop_end > 0; }
  // With its loop repeats (SectionLength).
  float Length() const;
};
TestedSection SectionOf(const SongRecord& record, TestSection section);

// The progress bar and remaining-time label of one section's frame. The bar counts the
// milliseconds of the wall clock from the first tick (not the stream's position); its maximum is
// the section's length rounded to whole seconds, halves up.
class BeatTestDisplay {
 public:
  BeatTestDisplay() = default;
  explicit BeatTestDisplay(float section_seconds);

  // Bar at 0, the label at the section's full length.
  void Reset() { bar_ = 0; }
  // The first tick starts the clock and sets the bar to 1; later ones follow the clock. Past
  // the maximum (the section end falls after the rounded length) the bar stays full and the
  // label at "-00:00".
  void Tick(int64_t now_ms);

  int maximum() const { return maximum_; }
  int bar() const { return bar_; }
  // "-" + the remaining time, "-00:16" for an untouched intro of 15.6 s.
  QString Remaining() const;

 private:
  int maximum_ = 0;
  int bar_ = 0;
  int64_t clock_start_ = 0;
};

// "Tunewright - Database - Add record - Beat sync test" when the editor's title begins with
// "Tunewright - Database - Add", otherwise the same with "Edit".
QString BeatTestTitle(const QString& editor_title);
// Artist and Title upper-cased as typed, joined by " - ", when both hold more than blanks;
// otherwise the file name the editor's title shows between " record [" and "]".
QString BeatTestSongLabel(const QString& artist, const QString& title, const QString& editor_title);

}  // namespace tw

#endif  // TUNEWRIGHT_AUDIO_BEAT_TEST_DISPLAY_H_
