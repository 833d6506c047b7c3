#include "playlist/playlist_rows.h"

#include <cmath>

namespace tw {
namespace {

QString TwoDigits(long long value) { return QString::number(value).rightJustified(2, '0'); }

// The running total after a row, rounded as the row shows it.
double NextRunningTotal(double running, float playtime) {
  return std::nearbyint(running + playtime);
}

}  // namespace

QString SongText(const QString& artist, const QString& title, const QString& filename) {
  return artist.isEmpty() || title.isEmpty() ? filename : (artist + " - " + title).toUpper();
}

QString TempoText(float bpm) { return QString::number(bpm, 'f', 2).rightJustified(6, '0'); }

double PlaylistDuration(const Playlist& playlist) {
  double running = 0;
  for (const PlaylistEntry& e : playlist.entries) running = NextRunningTotal(running, e.playtime);
  return running;
}

QString FormatDuration(double seconds, bool with_hours) {
  // A time from a hand-edited file can be any number; one beyond what a whole number of
  // seconds holds would make the rounding below meaningless, so it shows as no time at all.
  constexpr double kLongest = 1e15;
  if (!std::isfinite(seconds) || std::fabs(seconds) > kLongest) seconds = 0;
  // Rounds half to even in the default rounding mode.
  long long total = std::llrint(seconds);
  QString sign;
  if (total < 0) {
    sign = "-";
    total = -total;
  }
  if (!with_hours) return sign + TwoDigits(total / 60) + ':' + TwoDigits(total % 60);
  return sign + TwoDigits(total / 3600) + ':' + TwoDigits(total / 60 % 60) + ':' +
         TwoDigits(total % 60);
}

std::vector<PlaylistRow> PlaylistRows(const Playlist& playlist) {
  std::vector<PlaylistRow> rows;
  rows.reserve(playlist.entries.size());
  double running = 0;
  for (const PlaylistEntry& e : playlist.entries) {
    PlaylistRow row;
    row.track = QString::number(e.track).rightJustified(3, '0', true);
    row.song = SongText(e.artist, e.title, e.filename);
    row.play_time = FormatDuration(e.playtime, false);
    running = NextRunningTotal(running, e.playtime);
    row.incremental_time = FormatDuration(running, true);
    row.original_bpm = TempoText(e.bpm);
    row.playback_bpm = TempoText(e.playbackbpm);
    row.pitch = e.pitch;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tw
