// A Qt program on a German, French or Dutch desktop runs with the C library's number locale
// writing "1,5". Generating, parsing, completing the beat grids and writing the playlist must
// give exactly what they give anywhere else.
#include <QStringList>

#include "data/marker_text.h"
#include "playlist/beat_grid.h"
#include "playlist/playlist_files.h"
#include "playlist/playlist_parser.h"
#include "playlist/random_generator.h"
#include "playlist_fixture.h"
#include "support/comma_locale.h"

namespace tw {
namespace {

using testing::PlaylistFixture;

class CommaLocaleTest : public PlaylistFixture {
 protected:
  // Markers with decimals, where a locale-bound reader stops at the ".".
  static SongRecord FractionalSong(const QString& title, float bpm) {
    SongRecord r = testing::Song("A", title, bpm);
    r.introstart = 10.25f;
    r.introend = 20.5f;
    r.breakstart = 100.5f;
    r.breakend = 110.75f;
    r.introbeatlist = "00:10.250\n00:10.562\n";
    r.breakbeatlist = "01:40.500\r";
    return r;
  }
};

TEST_F(CommaLocaleTest, GeneratorParserGridAndWriterKeepTheDecimals) {
  testing::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  // Inserted under the locale too: the statements carry marker texts and a bare tempo.
  const QString first = Add(FractionalSong("One", 120.5f));
  Add(FractionalSong("Two", 121.25f));
  EXPECT_EQ(songs().LookupText("SELECT introend FROM music WHERE id=" + first), "00:20.5000");
  EXPECT_EQ(songs().LookupText("SELECT bpm FROM music WHERE id=" + first), "120.5");

  Preferences p = testing::NeutralGeneratorPreferences();
  p.Maximum_number_of_songs = "2";
  p.Maximum_BPM_distance = 1.5f;
  RandomSource random(3);
  const QString text = GenerateRandomPlaylist(
      songs(), p, random, [](const QString&) { return 300.0; }, std::chrono::hours(1));
  // The first song to its break end, the last from its intro end to the end of its file.
  ASSERT_EQ(text.section('|', 1), "110.75,279.50") << text.toStdString();

  Playlist playlist;
  ASSERT_TRUE(ParsePlaylistText(songs(), text, playlist));
  ASSERT_EQ(playlist.size(), 2);
  const PlaylistEntry& e = playlist.entries[0];
  EXPECT_EQ(e.introstart, 10.25f);
  EXPECT_EQ(e.introend, 20.5f);
  EXPECT_EQ(e.breakend, 110.75f);
  EXPECT_EQ(e.bpm, 120.5f);
  EXPECT_EQ(e.playtime, 110.75f);
  const QStringList intro = e.introbeatlist.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(intro.size(), kSectionBeats);
  EXPECT_EQ(intro[0], "10.25");
  EXPECT_EQ(MarkerSeconds(intro[1]), 10.562f);
  EXPECT_EQ(MarkerSeconds(intro[2]), 10.25f + 2 * 10.25f / kSectionBeats);
  EXPECT_FALSE(e.introbeatlist.contains(','));
  EXPECT_EQ(e.breakbeatlist.section('\n', 0, 0), "100.5");
  EXPECT_EQ(BuildPlaylistText(playlist), text);
}

}  // namespace
}  // namespace tw
