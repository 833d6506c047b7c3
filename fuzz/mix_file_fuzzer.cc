// A .mix file loaded as the user loads one: its first line is accepted or refused, and an
// accepted one is loaded as the playlist (rows shown, first song cued, session stored).
#include <cstdint>

#include "fuzz/fuzz_root.h"
#include "playlist/playlist_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw;
  static fuzz::FuzzRoot* root = new fuzz::FuzzRoot();
  root->dialogs.path = root->WriteFile("fuzz.mix", data, size);
  LoadPlaylistFile(root->services);
  return 0;
}
