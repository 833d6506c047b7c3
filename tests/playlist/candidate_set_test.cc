// The generator's in-memory candidates against the SQL query they replace, and the rules a
// filtered playlist keeps.
#include "playlist/candidate_set.h"

#include <cmath>
#include <map>
#include <random>

#include "data/song_statistics.h"
#include "data/sql_text.h"
#include "playlist/filter_clause.h"
#include "playlist/random_generator.h"
#include "playlist/random_source.h"
#include "playlist_fixture.h"

namespace tw {
namespace {

using testing::PlaylistFixture;
using testing::Song;

const char* const kGenres[] = {"House", "Deep HOUSE", "Techno", "Électro House", "Disco"};
const char* const kCountries[] = {"UK", "uk", "France", "FRANCE", "Germany", "Ümland"};

// Songs on a few tempos (many sharing one), genres and countries in mixed case and element
// flags at random.
class CandidateTest : public PlaylistFixture {
 protected:
  CandidateTest() {
    preferences_ = testing::NeutralGeneratorPreferences();
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(0, 40), flag(0, 1), pick(0, 99);
    songs().Execute("BEGIN");
    for (int i = 0; i < 240; ++i) {
      SongRecord r =
          Song("Artist", QString::number(i), 100 + 0.25f * static_cast<float>(step(random)));
      r.genre = kGenres[pick(random) % 5];
      r.country = kCountries[pick(random) % 6];
      r.introbass = flag(random);
      r.introvocal = flag(random);
      r.intromelody = flag(random);
      r.introbeats = flag(random);
      r.breakbass = flag(random);
      r.breakvocal = flag(random);
      r.breakmelody = flag(random);
      r.breakbeats = flag(random);
      records_[Add(r)] = r;
    }
    songs().Execute("COMMIT");
    // As a generation has it: the candidate index and the planner's statistics.
    RefreshSongStatistics(songs());
  }

  bool PassesFilters(const SongRecord& r) const {
    const QString genre = FoldCase(r.genre), country = FoldCase(r.country);
    return (genre.contains("house") || genre.contains("électro")) &&
           (country == "uk" || country == "france");
  }

  std::map<QString, SongRecord> records_;
};

TEST_F(CandidateTest, PicksTheSongTheCandidateQueryPicks) {
  // Rows a hand-edited file may hold: no tempo, a text tempo, a missing flag.
  for (const char* values : {"NULL, 0, 0, 0, 0", "'fast', 0, 0, 0, 0", "104, NULL, 0, 0, 0"}) {
    ASSERT_TRUE(songs().Execute(
        QString("INSERT INTO music (bpm, introbass, introvocal, intromelody, introbeats, genre, "
                "country) VALUES (%1, 'House', 'UK')")
            .arg(values)));
  }
  Preferences filtered;
  filtered.Genres = "house|électro";
  filtered.Countries = "uk|france";
  struct Case {
    QString filter;
    QStringList excluded;
    uint8_t absent;
    float low, high;
  } cases[] = {
      {"", {}, 0, 100, 110},  // the whole library: the first pick of a random tempo
      {"", {"3", "17", "200"}, kIntroBass | kIntroBeats, 103, 107},
      {BuildFilterClause(filtered), {}, 0, 100, 110},
      {BuildFilterClause(filtered), {"5", "6"}, kIntroVocal | kIntroMelody, 102.25f, 104},
      {BuildFilterClause(filtered),
       {},
       kIntroBass | kIntroVocal | kIntroMelody | kIntroBeats,
       104,
       104.99f},
      {"", {}, kIntroBass, 104, 104},  // the row without a bass flag never passes
      {"", {}, 0, 111, 120},           // nothing there
  };
  const std::pair<uint8_t, const char*> conditions[] = {{kIntroBass, "introbass=0"},
                                                        {kIntroVocal, "introvocal=0"},
                                                        {kIntroMelody, "intromelody=0"},
                                                        {kIntroBeats, "introbeats=0"}};
  for (const Case& c : cases) {
    CandidateSet set;
    set.Load(songs(), c.filter);
    QStringList combination;
    for (const auto& [bit, condition] : conditions) {
      if (c.absent & bit) combination << condition;
    }
    const QString sql = CandidateQuery(c.excluded, c.filter, combination, c.low, c.high);
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(sql.toStdString() + " seed " + std::to_string(seed));
      RandomSource by_sql(seed), in_memory(seed);
      QString expected;
      {
        const ScopedSqlRandom seeded(songs(), by_sql);
        QueryResult row = songs().Query(sql);
        expected = row.NextRow() ? row.ColumnText(0) : "-1";
      }
      const int64_t picked = set.Pick(c.low, c.high, c.excluded, c.absent, in_memory);
      EXPECT_EQ(QString::number(picked), expected);
      // As many draws as SQLite made: the shortening draws after a pick stay the same.
      EXPECT_EQ(in_memory.NextInteger(), by_sql.NextInteger());
    }
  }
}

// Every playlist made with filters keeps the filters (whatever the case) and every other rule:
// the tempo window around the previous song, the recent songs kept apart, no intro element
// over the same element of the previous break.
TEST_F(CandidateTest, FilteredPlaylistsKeepEveryRule) {
  preferences_.Genres = "house|électro";
  preferences_.Countries = "uk|france";
  preferences_.Maximum_number_of_songs = "30";
  preferences_.Minimum_number_of_songs = 30;
  preferences_.Maximum_BPM_distance = 2;
  preferences_.Pitch_reset = 5;  // every pick moves the anchor
  preferences_.Unique_songs_before_repeating = 3;
  preferences_.Combine_basses = preferences_.Combine_vocals = "No";
  int filtered_out = 0;
  for (const auto& [id, r] : records_) filtered_out += !PassesFilters(r);
  ASSERT_GT(filtered_out, 100);
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomSource random(seed);
    const QString text = GenerateRandomPlaylist(
        songs(), preferences_, random, [](const QString&) { return 300.0; }, std::chrono::hours(1));
    QStringList ids = text.section('|', 0, 0).split(',');
    ASSERT_EQ(ids.size(), 30);
    for (QString& id : ids) {
      if (id.endsWith('R')) id.chop(1);
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
      ASSERT_TRUE(records_.count(ids[i])) << ids[i].toStdString();
      const SongRecord& song = records_.at(ids[i]);
      EXPECT_TRUE(PassesFilters(song))
          << song.genre.toStdString() << " / " << song.country.toStdString();
      if (i == 0) continue;
      const SongRecord& previous = records_.at(ids[i - 1]);
      EXPECT_LE(std::fabs(song.bpm - previous.bpm), 2.0f);
      EXPECT_FALSE(previous.breakbass == 1 && song.introbass == 1);
      EXPECT_FALSE(previous.breakvocal == 1 && song.introvocal == 1);
      // The exclusion list fills for three picks, then is emptied for one.
      for (qsizetype back = 1; back <= i % 4; ++back) EXPECT_NE(ids[i], ids[i - back]);
    }
  }
}

}  // namespace
}  // namespace tw
