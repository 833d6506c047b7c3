/*
 * Fills a real song database through the program's own open and insert path, closes it, then
 * writes a fixed byte pattern over every 4096-byte page but page 0.
 */
#include "support/damaged_database.h"

#include <QFile>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/song_statements.h"
#include "support/scripted_dialogs.h"

namespace tw::testing {

void MakeDamagedSongDatabase(const DataPaths& paths, int songs) {
  {
    Databases databases;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenDatabases(paths, dialogs, databases));
    for (int i = 0; i < songs; ++i) {
      SongRecord r;
      // The 200 padding characters make each row long, so the default 20 songs fill more than the
      // two pages asserted below.
      r.artist = "Artist " + QString::number(i) + QString(200, 'a');
      r.title = "Title " + QString::number(i);
      r.bpm = 120.0f;
      r.filename = "song " + QString::number(i) + ".wav";
      r.introend = 10;
      r.breakstart = 20;
      r.breakend = 30;
      ASSERT_TRUE(databases.song_database.Execute(SongInsertStatement(r)));
    }
    // Closing in this inner scope finishes all writes before the raw file is opened.
    CloseDatabases(databases);
  }
  QFile file(paths.SongDatabase());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  constexpr qint64 kPage = 4096;
  // Only whole pages count, so a partial last page keeps its bytes.
  const qint64 pages = file.size() / kPage;
  ASSERT_GT(pages, 2);
  QByteArray noise(kPage, '\0');
  for (qint64 i = 0; i < kPage; ++i) noise[i] = static_cast<char>((i * 151 + 7) % 251);
  for (qint64 page = 1; page < pages; ++page) {
    ASSERT_TRUE(file.seek(page * kPage));
    ASSERT_EQ(file.write(noise), kPage);
  }
}

}  // namespace tw::testing
