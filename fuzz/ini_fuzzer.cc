// The preferences file as any editor or a damaged disk may leave it: read into the
// preferences, and read, changed and written back as an INI file, without a crash; a key set
// reads back as set.
#include <cstdint>
#include <cstdlib>

#include "data/ini_file.h"
#include "data/preferences.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw;
  static fuzz::FuzzRoot* root = new fuzz::FuzzRoot();
  const QString path = root->paths.PreferencesFile();
  root->WriteFile("assets/data/tunewright.ini", data, size);
  Preferences prefs;
  LoadPreferences(root->paths, root->catalogue, prefs);
  (void)SongCountLimit(prefs.Maximum_number_of_songs);
  (void)MinimumDurationSeconds(prefs.Minimum_playback_time);
  (void)MaximumDurationSeconds(prefs.Maximum_playback_time);

  IniFile ini;
  if (!ini.Load(path)) return 0;
  ini.SetValue(kSessionGroup, kIdsKey, "1R,2|300,200");
  ini.SetValue("Fuzz group", "Fuzz key", "value");
  if (!ini.Save(path)) std::abort();
  IniFile back;
  if (!back.Load(path)) std::abort();
  if (back.Value(kSessionGroup, kIdsKey, {}) != "1R,2|300,200") std::abort();
  if (back.Value("Fuzz group", "Fuzz key", {}) != "value") std::abort();
  return 0;
}
