/*
 * Moves preferences between the INI file and the Preferences record. LoadPreferences reads the
 * groups through PreferenceReader, which falls back to the settings catalogue's default for each
 * missing or unreadable key. LoadDefaults fills the record from the catalogue alone when the file
 * cannot be loaded. OpenPreferencesFile creates or loads the file and hands its lines to a
 * PreferencesWriter. The remaining functions turn stored count and duration texts into bounded
 * numbers.
 */
#include "data/preferences.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "data/data_paths.h"

namespace tw {
namespace {

// Reads one group's keys with the catalogue's defaults.
class PreferenceReader {
 public:
  // Holds references only, so the IniFile and the catalogue must outlive the reader.
  PreferenceReader(const IniFile& ini, const SettingsCatalogue& catalogue)
      : ini_(ini), catalogue_(catalogue) {}

  // Every later read looks in this group until the next call; before the first call the group is
  // empty.
  void Group(const QString& group) { group_ = group; }

  QString Text(const QString& key, const QString& fallback) const {
    return ini_.Value(group_, key, fallback);
  }
  // A catalogue entry, found by its key (the display name with "_" for blanks).
  QString Setting(const QString& key) const { return Text(key, Default(key)); }
  // A missing key reads as the empty text, which toLongLong rejects, so a missing value and an
  // unreadable one both give `fallback`.
  int64_t Integer(const QString& key, int64_t fallback) const {
    bool ok = false;
    const int64_t value = ini_.Value(group_, key, {}).toLongLong(&ok);
    return ok ? value : fallback;
  }
  int64_t SettingInteger(const QString& key) const {
    // The default text is also read with toLongLong, so a default that is not a whole number gives
    // 0.
    return Integer(key, Default(key).toLongLong());
  }
  float SettingFloat(const QString& key) const {
    bool ok = false;
    const float value = ini_.Value(group_, key, {}).toFloat(&ok);
    // "nan" and "inf" are numbers to Qt, but no tempo distance.
    return ok && std::isfinite(value) ? value : Default(key).toFloat();
  }

 private:
  // Keys use "_" where catalogue names have blanks: "Maximum_BPM_distance" looks up "Maximum BPM
  // distance".
  QString Default(QString key) const {
    key.replace('_', ' ');
    return SettingDefault(catalogue_, key);
  }

  const IniFile& ini_;
  const SettingsCatalogue& catalogue_;
  QString group_;
};

// Playlist_position is not assigned here, so it keeps whatever value it already had.
void LoadDefaults(const SettingsCatalogue& catalogue, Preferences& p) {
  auto d = [&](const char* name) { return SettingDefault(catalogue, name); };
  p.IDs.clear();
  p.Path_audiofiles = d("Path audiofiles");
  p.Path_sleevesfiles = d("Path sleevesfiles");
  p.Shorten_songs = d("Shorten songs");
  p.Maximum_number_of_songs = d("Maximum number of songs");
  p.Minimum_playback_time = d("Minimum playback time");
  p.Maximum_playback_time = d("Maximum playback time");
  p.BPM_order_of_songs = d("BPM order of songs");
  p.BPM_of_first_song = d("BPM of first song");
  p.Combine_beats = d("Combine beats");
  p.Combine_basses = d("Combine basses");
  p.Combine_vocals = d("Combine vocals");
  p.Combine_melodies = d("Combine melodies");
  p.Filter_overlapped_beats = d("Filter overlapped beats");
  p.Minimum_number_of_songs = d("Minimum number of songs").toLongLong();
  p.Unique_songs_before_repeating = d("Unique songs before repeating").toLongLong();
  p.Maximum_BPM_distance = d("Maximum BPM distance").toFloat();
  p.Pitch_reset = d("Pitch reset").toFloat();
  p.Countries.clear();
  p.Genres.clear();
  p.Years.clear();
  p.Record_labels.clear();
  p.Artists.clear();
}

}  // namespace

void LoadPreferences(const DataPaths& paths, const SettingsCatalogue& catalogue, Preferences& p) {
  IniFile ini;
  // Only an unloadable file takes this path. A file that loads but lacks a group is still read key
  // by key, each key falling back on its own.
  if (!ini.Load(paths.PreferencesFile())) {
    LoadDefaults(catalogue, p);
    return;
  }
  PreferenceReader r(ini, catalogue);
  r.Group(kSessionGroup);
  // IDs and the position are not in the catalogue, so they get literal fallbacks: no playlist, and
  // row 0.
  p.IDs = r.Text(kIdsKey, {});
  p.Playlist_position = r.Integer(kPlaylistPositionKey, 0);
  r.Group("Directories Windows");
  p.Path_audiofiles = r.Setting("Path_audiofiles");
  p.Path_sleevesfiles = r.Setting("Path_sleevesfiles");
  r.Group("Song length");
  p.Shorten_songs = r.Setting("Shorten_songs");
  r.Group("Playlist length");
  p.Minimum_number_of_songs = r.SettingInteger("Minimum_number_of_songs");
  p.Maximum_number_of_songs = r.Setting("Maximum_number_of_songs");
  p.Minimum_playback_time = r.Setting("Minimum_playback_time");
  p.Maximum_playback_time = r.Setting("Maximum_playback_time");
  r.Group("Speed");
  p.Maximum_BPM_distance = r.SettingFloat("Maximum_BPM_distance");
  p.BPM_order_of_songs = r.Setting("BPM_order_of_songs");
  p.BPM_of_first_song = r.Setting("BPM_of_first_song");
  p.Pitch_reset = r.SettingFloat("Pitch_reset");
  r.Group("Repeating");
  p.Unique_songs_before_repeating = r.SettingInteger("Unique_songs_before_repeating");
  // A filter that is not in the file filters nothing (rather than selecting whichever value
  // happens to sort first).
  r.Group("Filter");
  p.Genres = r.Text("Genres", {});
  p.Artists = r.Text("Artists", {});
  p.Countries = r.Text("Countries", {});
  p.Record_labels = r.Text("Record_labels", {});
  p.Years = r.Text("Years", {});
  r.Group("Transitions");
  p.Filter_overlapped_beats = r.Setting("Filter_overlapped_beats");
  p.Combine_basses = r.Setting("Combine_basses");
  p.Combine_vocals = r.Setting("Combine_vocals");
  p.Combine_melodies = r.Setting("Combine_melodies");
  p.Combine_beats = r.Setting("Combine_beats");
}

std::optional<PreferencesWriter> OpenPreferencesFile(const DataPaths& paths, QString* error) {
  // Creates the data folder, with any missing parent folders, before the file is looked for.
  QDir().mkpath(paths.DataFolder());
  const QString path = paths.PreferencesFile();
  IniFile ini;
  // A new file gets only its comment header and is saved at once, so the writer's later Close
  // replaces a file that already exists.
  if (!QFileInfo::exists(path)) {
    ini.AddComment("Tunewright preferences");
    ini.AddComment("");
    ini.AddComment("Deleting this file will reset all preferences in Tunewright.");
    ini.AddComment("Manually modifying may cause errors!");
    ini.AddComment("");
    if (!ini.Save(path, error)) return std::nullopt;
  } else if (!ini.Load(path)) {
    if (error) *error = "Cannot read " + path;
    return std::nullopt;
  }
  // The writer receives every loaded line, so keys it does not touch are written back unchanged.
  return PreferencesWriter(path, std::move(ini));
}

int64_t LeadingDigits(const QString& text) {
  int64_t value = 0;
  for (QChar c : text) {
    if (c < '0' || c > '9') break;
    // This stops growth before int64 can overflow. Once the value exceeds 10^11, the remaining
    // digits are ignored: "123456789012345" reads as 123456789012.
    if (value > 100'000'000'000LL) break;  // far beyond any count or duration
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

int64_t SongCountLimit(const QString& text) {
  // "Infinite" means 100, not kMaxSongCount. "2000" gives 999, "5 songs" gives 5, and a text
  // without leading digits gives 0.
  return text == "Infinite" ? 100 : std::min(LeadingDigits(text), kMaxSongCount);
}

int64_t MinimumDurationSeconds(const QString& text) {
  // Any text containing "hour" counts as hours. "2 hours" gives 7200, "90 minutes" gives 5400, and
  // "500 hours" (1,800,000) is cut to 360000. The largest LeadingDigits result times 3600 still
  // fits in int64.
  return std::min(LeadingDigits(text) * (text.contains("hour") ? 3600 : 60), kMaxDurationSeconds);
}

int64_t MaximumDurationSeconds(const QString& text) {
  // A text with no leading digits, other than "Infinite", gives 0 here.
  return text == "Infinite" ? kMaxDurationSeconds : MinimumDurationSeconds(text);
}

}  // namespace tw
