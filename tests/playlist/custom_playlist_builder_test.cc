#include "playlist/custom_playlist_builder.h"

#include <cmath>
#include <set>

#include "playlist/playlist_parser.h"
#include "playlist/random_generator.h"
#include "playlist_fixture.h"
#include "support/playlist_rules_check.h"

namespace tw {
namespace {

using testing::PlaylistFixture;
using testing::Song;

class CustomBuilderTest : public PlaylistFixture {
 protected:
  CustomBuilderTest() { preferences_ = testing::NeutralGeneratorPreferences(); }

  CustomPlaylistBuilder Builder() {
    return CustomPlaylistBuilder(songs(), preferences_, random_,
                                 [this](const QString&) { return song_length_; });
  }

  // The ids the picklist offers, in its order.
  static QStringList Offered(const CustomPlaylistBuilder& b, const QString& search = "",
                             const QString& order = "BPM") {
    QStringList ids;
    for (const PicklistRow& row : b.Picklist(search, order)) ids << row.id;
    return ids;
  }

  // Adds songs at these tempos, titled by their tempo; returns them in order.
  QStringList AddTempos(std::initializer_list<float> tempos) {
    QStringList ids;
    for (float bpm : tempos) ids << Add(Song("A", QString::number(bpm), bpm));
    return ids;
  }

  static void AddAll(CustomPlaylistBuilder& b, const QStringList& ids) {
    for (const QString& id : ids) {
      QString refusal;
      ASSERT_TRUE(b.Add(id, &refusal)) << id.toStdString() << " " << refusal.toStdString();
    }
  }
};

// The window moves with every song that plays at its own tempo and stays on the anchor while
// songs are pitched to it, placed as the order says and kept within the library's tempos.
TEST_F(CustomBuilderTest, TheTempoWindowIsCarriedFromSongToSong) {
  const QStringList id = AddTempos({100, 101, 102, 103, 104, 105, 106, 107, 108, 110});
  preferences_.Maximum_BPM_distance = 2;
  preferences_.Pitch_reset = 0.5f;
  struct Case {
    const char* order;
    const char* first;
    QStringList added;
    TempoWindow window;
  } cases[] = {
      {"Random", "Random", {}, {100, 110}},
      {"Random", "105 BPM", {}, {105, 105.99f}},
      {"Random", "Random", {id[5]}, {103, 107}},
      {"Ascending", "Random", {id[5]}, {105, 107}},
      {"Descending", "Random", {id[5]}, {103, 105}},
      // 106 is pitched to 105: the window stays on 105.
      {"Random", "Random", {id[5], id[6]}, {103, 107}},
      {"Ascending", "Random", {id[5], id[6]}, {105, 107}},
      // Kept within the library: 110 is the highest tempo, 100 the lowest.
      {"Ascending", "Random", {id[9]}, {110, 110}},
      {"Descending", "Random", {id[0]}, {100, 100}},
      {"Random", "Random", {id[9]}, {108, 110}},
  };
  for (const Case& c : cases) {
    preferences_.BPM_order_of_songs = c.order;
    preferences_.BPM_of_first_song = c.first;
    CustomPlaylistBuilder b = Builder();
    AddAll(b, c.added);
    const TempoWindow w = b.Window();
    EXPECT_EQ(w.low, c.window.low) << c.order << " " << c.added.join(',').toStdString();
    EXPECT_EQ(w.high, c.window.high) << c.order << " " << c.added.join(',').toStdString();
    // The picklist offers exactly the songs of the window.
    QStringList expected;
    for (int i = 0; i < id.size(); ++i) {
      const float bpm = i == 9 ? 110 : 100.0f + static_cast<float>(i);
      if (bpm >= w.low && bpm <= w.high) expected << id[i];
    }
    EXPECT_EQ(Offered(b), expected) << c.order;
  }
}

// "Remove last song" gives back the state from before the song was added: the window of the
// anchor before it (not the removed song's), the exclusion, and the running time of the song
// that is last again.
TEST_F(CustomBuilderTest, RemovingTheLastSongRestoresTheStateBeforeIt) {
  const QStringList id = AddTempos({100, 101, 102, 102.4f, 103, 104});
  preferences_.Maximum_BPM_distance = 2;
  preferences_.Pitch_reset = 0.5f;
  preferences_.Unique_songs_before_repeating = 5;
  CustomPlaylistBuilder b = Builder();
  AddAll(b, {id[2]});
  const QString text_before = b.Text();
  const std::vector<PicklistRow> picklist_before = b.Picklist("", "BPM");
  AddAll(b, {id[4], id[3]});  // 103 is pitched to 102; 102.4 moves the anchor
  EXPECT_EQ(b.Window().low, 100.4f);
  b.RemoveLast();
  // 103 plays pitched to 102, the anchor again.
  EXPECT_EQ(b.Window().low, 100);
  EXPECT_EQ(b.Window().high, 104);
  b.RemoveLast();
  EXPECT_EQ(b.Text(), text_before);
  EXPECT_EQ(b.Text(), id[2] + "R|280.00");  // the last song again: 300 s file less its intro
  EXPECT_EQ(b.Picklist("", "BPM"), picklist_before);
  EXPECT_EQ(b.Window().low, 100);
  EXPECT_EQ(b.Window().high, 104);
  b.RemoveLast();
  EXPECT_EQ(b.size(), 0);
  EXPECT_TRUE(b.Songs().empty());
  EXPECT_EQ(Offered(b).size(), 6);
  b.RemoveLast();  // nothing left: nothing happens
  EXPECT_EQ(b.size(), 0);
}

TEST_F(CustomBuilderTest, RecentSongsAreExcludedAsByTheGenerator) {
  const QStringList id = AddTempos({120, 120, 120, 120});
  struct Case {
    int64_t unique;
    QStringList added;
    QStringList excluded;
  } cases[] = {
      {2, {id[0]}, {id[0]}},
      {2, {id[0], id[1]}, {id[0], id[1]}},
      {2, {id[0], id[1], id[2]}, {}},  // full: emptied for one pick
      {2, {id[0], id[1], id[2], id[3]}, {id[3]}},
      {0, {id[0], id[1]}, {}},
      {100, {id[0], id[1], id[2]}, {id[0], id[1], id[2]}},
  };
  for (const Case& c : cases) {
    preferences_.Unique_songs_before_repeating = c.unique;
    CustomPlaylistBuilder b = Builder();
    AddAll(b, c.added);
    EXPECT_EQ(b.Excluded(), c.excluded) << c.unique << " after " << c.added.size();
    for (const QString& offered : Offered(b)) EXPECT_FALSE(c.excluded.contains(offered));
    EXPECT_EQ(Offered(b).size(),
              4 - std::set<QString>(c.excluded.begin(), c.excluded.end()).size());
  }
  // A removed song can be chosen again at once.
  preferences_.Unique_songs_before_repeating = 2;
  CustomPlaylistBuilder b = Builder();
  AddAll(b, {id[0], id[1]});
  b.RemoveLast();
  EXPECT_EQ(b.Excluded(), QStringList{id[0]});
  EXPECT_TRUE(Offered(b).contains(id[1]));
}

TEST_F(CustomBuilderTest, FiltersOfThePreferencesIgnoringCase) {
  SongRecord daft = Song("Daft Punk", "Da Funk", 120);
  daft.genre = "Deep House, Disco";
  daft.country = "France";
  daft.label = "Virgin";
  SongRecord emile = Song("Émile", "Été", 120);
  emile.genre = "Techno";
  emile.country = "FRANCE";
  emile.year = 1999;
  const QString d = Add(daft), e = Add(emile), other = Add(Song("Other", "Song", 120));
  struct Case {
    QString Preferences::*filter;
    const char* values;
    QStringList offered;
  } cases[] = {
      {&Preferences::Artists, "daft punk", {d}},           // the preferences offer lower case
      {&Preferences::Artists, "émile|other", {other, e}},  // beyond A to Z too
      {&Preferences::Countries, "france", {d, e}},
      {&Preferences::Record_labels, "VIRGIN", {d}},
      {&Preferences::Years, "1999", {e}},
      {&Preferences::Genres, "house", {d}},  // a substring of the genre text
      {&Preferences::Genres, "disco|techno", {d, e}},
      {&Preferences::Genres, "o'house", {}},  // a quote is matched literally
  };
  for (const Case& c : cases) {
    Preferences saved = preferences_;
    preferences_.*c.filter = c.values;
    EXPECT_EQ(Offered(Builder(), "", "Artist").join(','), c.offered.join(',')) << c.values;
    preferences_ = saved;
  }
  // Filters and search together.
  preferences_.Countries = "france";
  EXPECT_EQ(Offered(Builder(), "funk", "Artist"), QStringList{d});
}

TEST_F(CustomBuilderTest, SearchWordsMustAllMatchAndTheOrderBoxOrders) {
  SongRecord a = Song("Deep", "One", 121);
  a.label = "Zeta";
  a.year = 2003;
  a.country = "UK";
  SongRecord b = Song("Sonic", "House Music", 120.5f);
  b.genre = "Deep House";
  b.label = "Alpha";
  b.year = 1995;
  b.country = "USA";
  SongRecord c = Song("O'Neil", "HiFi", 122);
  c.label = "Mid";
  c.year = 2000;
  c.country = "France";
  const QString ia = Add(a), ib = Add(b), ic = Add(c);
  preferences_.Maximum_BPM_distance = 5;
  CustomPlaylistBuilder builder = Builder();
  struct Case {
    const char* search;
    const char* order;
    QStringList offered;
  } cases[] = {
      {"", "Order...", {ia, ic, ib}},  // artist, title
      {"Search...", "Artist", {ia, ic, ib}},
      {"", "BPM", {ib, ia, ic}},
      {"", "Year", {ib, ic, ia}},
      {"", "Label", {ib, ic, ia}},
      {"", "Country", {ic, ia, ib}},
      {"deep house", "Artist", {ib}},  // both words in the one song's genre
      {"deep one", "Artist", {ia}},    // in two columns of one song
      {"deep  ", "Artist", {ia, ib}},  // the empty word matches every song
      {"hifi", "Artist", {ic}},
      {"hi-fi", "Artist", {ic}},  // the hyphen is dropped from the search word
      {"hifi deep", "Artist", {}},
      {"o'neil", "Artist", {ic}},
      {"120.5", "Artist", {ib}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Offered(builder, c.search, c.order).join(','), c.offered.join(','))
        << c.search << " / " << c.order;
  }
  const std::vector<PicklistRow> rows = builder.Picklist("", "BPM");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (PicklistRow{"120.50", "SONIC - HOUSE MUSIC", ib}));
}

TEST_F(CustomBuilderTest, IntrosDoNotClashWithTheLastBreak) {
  struct Case {
    QString Preferences::*rule;
    int SongRecord::*intro;
    int SongRecord::*brk;
  } cases[] = {
      {&Preferences::Combine_basses, &SongRecord::introbass, &SongRecord::breakbass},
      {&Preferences::Combine_vocals, &SongRecord::introvocal, &SongRecord::breakvocal},
      {&Preferences::Combine_melodies, &SongRecord::intromelody, &SongRecord::breakmelody},
      {&Preferences::Combine_beats, &SongRecord::introbeats, &SongRecord::breakbeats},
  };
  for (const Case& c : cases) {
    songs().Execute("DELETE FROM music");
    SongRecord p = Song("P", "Break", 120);
    p.*c.brk = 1;
    SongRecord q = Song("Q", "Intro", 120);
    q.*c.intro = 1;
    const QString ip = Add(p), iq = Add(q), ir = Add(Song("R", "Plain", 120));
    for (const char* rule : {"No", "Yes"}) {
      preferences_.*c.rule = rule;
      CustomPlaylistBuilder b = Builder();
      EXPECT_EQ(Offered(b, "", "Artist"), QStringList({ip, iq, ir}));
      AddAll(b, {ip});
      const QStringList expected =
          QString(rule) == "No" ? QStringList({ip, ir}) : QStringList({ip, iq, ir});
      EXPECT_EQ(Offered(b, "", "Artist"), expected) << rule;
      AddAll(b, {ir});  // no element in R's break: Q may follow
      EXPECT_EQ(Offered(b, "", "Artist"), QStringList({ip, iq, ir})) << rule;
    }
    preferences_.*c.rule = "Yes";
  }
}

// Times, tempos and pitches are those the loaded playlist shows: 120 moves the anchor, 120.8
// is pitched down to 120 and its 12 s intro over the 10 s break before it plays at
// 44100 x 12 / 10 Hz; 120.3 moves the anchor again.
TEST_F(CustomBuilderTest, RowsShowTheLoadedPlaylistsTimesTemposAndPitches) {
  const QString a = Add(Song("A", "One", 120));
  SongRecord slow = Song("B", "Two", 120.8f);
  slow.introend = 22;
  const QString b = Add(slow);
  const QString c = Add(Song("", "Nameless", 120.3f));
  preferences_.Pitch_reset = 0.5f;
  preferences_.Maximum_BPM_distance = 2;
  CustomPlaylistBuilder builder = Builder();
  AddAll(builder, {a});
  EXPECT_EQ(builder.Text(), a + "R|280.00");
  AddAll(builder, {b, c});
  // First: to its break end; middle: less its intro; last: its 300 s file less its intro.
  EXPECT_EQ(builder.Text(), a + "R," + b + "," + c + "R|110.00,88.00,280.00");
  const std::vector<PlaylistRow> rows = builder.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            (PlaylistRow{"001", "A - ONE", "01:50", "00:01:50", "120.00", "120.00", "  0.00%"}));
  EXPECT_EQ(rows[1],
            (PlaylistRow{"002", "B - TWO", "01:28", "00:03:18", "120.80", "120.00", " -0.66%"}));
  EXPECT_EQ(rows[2], (PlaylistRow{"003", " - Nameless.mp3", "04:40", "00:07:58", "120.30", "120.30",
                                  "  0.00%"}));
  EXPECT_EQ(builder.Songs().entries[1].frequency, 52920);
  EXPECT_EQ(builder.Songs().entries[2].frequency, 44100);
  // What the main list shows after loading the text.
  Playlist loaded;
  ASSERT_TRUE(ParsePlaylistText(songs(), builder.Text(), loaded));
  EXPECT_EQ(PlaylistRows(loaded), rows);

  // Shortened, a first or middle song loses its skip region; a last one ends at its break end.
  preferences_.Shorten_songs = "Always";
  CustomPlaylistBuilder shortened = Builder();
  AddAll(shortened, {a});
  EXPECT_EQ(shortened.Text(), a + "R|70.00S");
  AddAll(shortened, {b, c});
  EXPECT_EQ(shortened.Text(), a + "R," + b + "," + c + "R|90.00S,68.00S,70.00S");
}

TEST_F(CustomBuilderTest, LimitsRefuseWithTheirMessagesAndChangeNothing) {
  const QString id = Add(Song("A", "One", 120));
  // Each song: 110 s first, 90 s in the middle, 280 s last.
  struct Case {
    const char* maximum_songs;
    const char* maximum_time;
    int allowed;  // adds that pass
    const char* refusal;
  } cases[] = {
      {"5", "Infinite", 5,
       "According to the preferences, the custom playlist may not contain more than 5 songs"},
      // 110 + 3 x 90 + 280 = 660 s is over the 10 minutes; 570 s is not.
      {"Infinite", "10 minutes", 4,
       "The song that you want to add exceeds the maximum duration of the playlist. According "
       "to the preferences, the custom playlist may not last longer than 10 minutes"},
      {"Infinite", "Infinite", 101, ""},  // more than the generator's 100 for "Infinite"
  };
  for (const Case& c : cases) {
    preferences_.Maximum_number_of_songs = c.maximum_songs;
    preferences_.Maximum_playback_time = c.maximum_time;
    CustomPlaylistBuilder b = Builder();
    for (int i = 0; i < c.allowed; ++i) AddAll(b, {id});
    if (QString(c.refusal).isEmpty()) {
      EXPECT_EQ(b.size(), c.allowed);
      continue;
    }
    const QString text = b.Text();
    QString refusal;
    EXPECT_FALSE(b.Add(id, &refusal));
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(b.Text(), text);
    EXPECT_EQ(b.size(), c.allowed);
  }
  // Unknown songs are not added; ids are never taken as SQL.
  CustomPlaylistBuilder b = Builder();
  QString refusal;
  EXPECT_FALSE(b.Add("99", &refusal));
  EXPECT_FALSE(b.Add("1' OR '1'='1", &refusal));
  EXPECT_EQ(b.size(), 0);
}

TEST_F(CustomBuilderTest, ApplyChecksTheMinimumsThenLoadsAndStores) {
  const QString id = Add(Song("A", "One", 120));
  struct Case {
    int64_t minimum_songs;
    const char* minimum_time;
    const char* refusal;
  } cases[] = {
      {3, "0 minutes", "According to the preferences, the tracklist must have at least 3 songs"},
      // 110 + 280 = 390 s
      {2, "10 minutes",
       "According to the preferences, the custom playlist duration must be at least 10 minutes"},
  };
  for (const Case& c : cases) {
    preferences_.Minimum_number_of_songs = c.minimum_songs;
    preferences_.Minimum_playback_time = c.minimum_time;
    CustomPlaylistBuilder b = Builder();
    AddAll(b, {id, id});
    dialogs_.Clear();
    EXPECT_FALSE(ApplyCustomPlaylist(services_, b));
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].title, "Custom playlist error");
    EXPECT_EQ(dialogs_.shown()[0].text, c.refusal);
    EXPECT_EQ(dialogs_.shown()[0].icon, DialogIcon::kError);
    EXPECT_TRUE(sink_.calls.empty());
    EXPECT_EQ(StoredIds(), "");
  }
  preferences_.Minimum_number_of_songs = 2;
  preferences_.Minimum_playback_time = "5 minutes";
  CustomPlaylistBuilder b = Builder();
  AddAll(b, {id, id});
  dialogs_.Clear();
  EXPECT_TRUE(ApplyCustomPlaylist(services_, b));
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_EQ(StoredIds(), id + "R," + id + "R|110.00,280.00");
  ASSERT_EQ(playlist_.size(), 2);
  EXPECT_EQ(sink_.calls.back(), "cue 0");

  // An empty list loads nothing and stores nothing.
  preferences_.Minimum_number_of_songs = 0;
  preferences_.Minimum_playback_time = "0 minutes";
  EXPECT_FALSE(ApplyCustomPlaylist(services_, Builder()));
  EXPECT_EQ(StoredIds(), id + "R," + id + "R|110.00,280.00");
}

TEST_F(CustomBuilderTest, AnEmptyLibraryIsRefused) {
  EXPECT_EQ(CustomPlaylistRefusal(songs()),
            "A custom playlist cannot be created because the database is empty.First add some "
            "songs to the database and try again.");
  Add(Song("A", "One", 120));
  EXPECT_EQ(CustomPlaylistRefusal(songs()), "");
}

// A library where every rule bites: tempos 118 to 124.5, clashing elements, two artists under
// a filter, and preferences that exclude, pitch and shorten.
class SameRulesTest : public CustomBuilderTest {
 protected:
  SameRulesTest() {
    for (int i = 0; i < 28; ++i) {
      SongRecord r = Song(i % 5 == 0 ? "Other" : (i % 2 ? "Ann" : "Bob"), QString::number(i),
                          118 + 0.25f * static_cast<float>(i));
      r.breakbass = i % 3 == 0;
      r.introbass = i % 4 == 0;
      r.breakvocal = i % 2;
      r.introvocal = i % 3 == 1;
      r.breakloopstart = i % 2 ? 102 : 0;
      r.breakloopend = i % 2 ? 104 : 0;
      r.breaklooprepeat = 2;
      Add(r);
    }
    preferences_.Artists = "ann|bob";
    preferences_.Maximum_BPM_distance = 1.5f;
    preferences_.Pitch_reset = 0.5f;
    preferences_.Unique_songs_before_repeating = 3;
    preferences_.Combine_basses = preferences_.Combine_vocals = "No";
    preferences_.Shorten_songs = "Random";
    preferences_.Maximum_number_of_songs = "12";
    preferences_.Minimum_number_of_songs = 1;
  }

  // The songs the rules allow after `text`: those whose addition breaks none of them.
  std::set<QString> Allowed(const QString& text) {
    std::set<QString> allowed;
    const std::vector<testing::CheckedSong> list = testing::ReadCheckedSongs(songs(), text);
    QueryResult row = songs().Query("SELECT id FROM music");
    while (row.NextRow()) {
      const QString id = row.ColumnText(0);
      std::vector<testing::CheckedSong> next = list;
      const std::vector<testing::CheckedSong> song = testing::ReadCheckedSongs(songs(), id + "|0");
      next.push_back(song[0]);
      // The anchor mark is the builder's to set; the rules only ask that it be right.
      float anchor = 0;
      for (const testing::CheckedSong& s : list) {
        if (s.reset) anchor = s.bpm;
      }
      next.back().reset =
          list.empty() || std::fabs(next.back().bpm - anchor) <= preferences_.Pitch_reset;
      if (testing::BrokenPickRules(next, preferences_).empty()) allowed.insert(id);
    }
    return allowed;
  }
};

// The picklist offers exactly the songs that the rules, restated in the test, allow next; and
// both built and generated playlists keep every rule.
TEST_F(SameRulesTest, BuiltPlaylistsKeepTheGeneratorsRules) {
  for (const char* order : {"Random", "Ascending", "Descending"}) {
    preferences_.BPM_order_of_songs = order;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      RandomSource choice(seed);
      CustomPlaylistBuilder b = Builder();
      for (int pick = 0; pick < 12; ++pick) {
        const QStringList offered = Offered(b);
        EXPECT_EQ(std::set<QString>(offered.begin(), offered.end()),
                  Allowed(b.size() ? b.Text() : QString()))
            << order << " seed " << seed << " after " << b.Text().toStdString();
        if (offered.isEmpty()) break;
        AddAll(b, {offered[static_cast<int>(static_cast<uint64_t>(choice.NextInteger()) %
                                            static_cast<uint64_t>(offered.size()))]});
      }
      EXPECT_GE(b.size(), 3) << order;
      const std::vector<std::string> broken =
          testing::BrokenPlaylistRules(songs(), preferences_, b.Text(), song_length_);
      EXPECT_TRUE(broken.empty()) << order << " " << b.Text().toStdString() << ": "
                                  << (broken.empty() ? "" : broken[0]);

      RandomSource random(seed);
      const QString generated = GenerateRandomPlaylist(
          songs(), preferences_, random, [this](const QString&) { return song_length_; });
      ASSERT_FALSE(generated.isEmpty());
      const std::vector<std::string> generated_broken =
          testing::BrokenPlaylistRules(songs(), preferences_, generated, song_length_);
      EXPECT_TRUE(generated_broken.empty())
          << order << " " << generated.toStdString() << ": "
          << (generated_broken.empty() ? "" : generated_broken[0]);
    }
  }
}

}  // namespace
}  // namespace tw
