#ifndef TUNEWRIGHT_TESTS_SUPPORT_DAMAGED_DATABASE_H_
#define TUNEWRIGHT_TESTS_SUPPORT_DAMAGED_DATABASE_H_

#include "data/data_paths.h"

namespace tw::testing {

// Makes a song database of `songs` songs below `paths`, then overwrites every page but the
// first with noise, as a failing disk might: the file still opens (its schema on the first page
// is whole), but every read of the songs meets damaged pages.
void MakeDamagedSongDatabase(const DataPaths& paths, int songs = 20);

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_DAMAGED_DATABASE_H_
