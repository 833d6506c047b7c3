/*
 * Reads a record's intro or break fields into a TestedSection, and keeps the progress state for a
 * section's test frame. The bar's maximum is set once from the section length; each Tick moves the
 * bar along the wall clock, and Remaining shows the maximum less the bar. Two helpers build the
 * test window's title and song label from the editor's title.
 */
#include "audio/beat_test_display.h"

#include <algorithm>
#include <cmath>

#include "playlist/beat_grid.h"
#include "playlist/playlist_rows.h"

namespace tw {

float TestedSection::Length() const {
  return SectionLength(start, end, loop_start, loop_end, loop_repeat);
}

TestedSection SectionOf(const SongRecord& r, TestSection section) {
  if (section == TestSection::kIntro) {
    return {r.introstart,   r.introend,        r.introloopstart,
            r.introloopend, r.introlooprepeat, r.introbeatlist};
  }
  return {r.breakstart,   r.breakend,        r.breakloopstart,
          r.breakloopend, r.breaklooprepeat, r.breakbeatlist};
}

BeatTestDisplay::BeatTestDisplay(float section_seconds) {
  // Halves up; a section longer than a bar can count is shown at the bar's end.
  const double seconds = std::floor(static_cast<double>(section_seconds) + 0.5);
  // Capped at 2e6 s so the product stays inside an int. Example: 15.6 s gives floor(16.1) = 16, so
  // 16000 ms.
  maximum_ = static_cast<int>(std::clamp(seconds, 0.0, 2e6) * 1000);
}

void BeatTestDisplay::Tick(int64_t now_ms) {
  if (bar_ == 0) {
    clock_start_ = now_ms;
    bar_ = 1;
    return;
  }
  // At least 1, so a bar of 0 never comes back and the next tick does not restart the clock.
  const int64_t elapsed = std::max<int64_t>(1, now_ms - clock_start_);
  bar_ = static_cast<int>(std::min<int64_t>(elapsed, std::max(1, maximum_)));
}

QString BeatTestDisplay::Remaining() const {
  const int left = bar_ == 0 ? maximum_ : std::max(0, maximum_ - bar_);
  return "-" + FormatDuration(left / 1000.0, false);
}

QString BeatTestTitle(const QString& editor_title) {
  const char* mode = editor_title.startsWith("Tunewright - Database - Add") ? "Add" : "Edit";
  return QString("Tunewright - Database - ") + mode + " record - Beat sync test";
}

QString BeatTestSongLabel(const QString& artist, const QString& title,
                          const QString& editor_title) {
  if (!artist.trimmed().isEmpty() && !title.trimmed().isEmpty()) {
    return artist.toUpper() + " - " + title.toUpper();
  }
  const qsizetype open = editor_title.indexOf(" record [");
  if (open < 0) return QString();
  // 9 is the length of " record [".
  const qsizetype from = open + 9;
  const qsizetype close = editor_title.lastIndexOf(']');
  // Without a ']' after the bracket, mid takes the rest of the title.
  return editor_title.mid(from, close > from ? close - from : -1);
}

}  // namespace tw
