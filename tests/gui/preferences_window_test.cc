/*
 * Drives the preferences window against a fresh context with four songs and one catalogue row,
 * checking its layout, the values it opens with, and what Apply, Cancel, the close box and Default
 * do. The k constants are indexes into the window's entries and are used with Choice, Choices,
 * Folder, FolderButton and Label. Open shows the window over an opener widget, whose enabled state
 * shows whether the window still holds it, and tells the window how many playlist rows there are.
 * Stored rereads the written preferences file and returns "<missing>" for absent keys, so checks
 * see what reached disk.
 */
#include "app/preferences_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/core/app_context.h"
#include "app/core/startup.h"
#include "support/screenshots.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

// Catalogue positions.
constexpr size_t kAudioFolder = 0, kMinSongs = 2, kMaxSongs = 3, kMinTime = 4, kMaxTime = 5,
                 kShorten = 6, kCountries = 17, kYears = 19;

// Each test gets a fresh temporary root, scripted dialogs and a context built from both, in
// declaration order.
class PreferencesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Startup(context_, {}));
    Database& songs = context_.databases.song_database;
    // Year 0 for UK and no year for Spain leave only 1999 and 2001 in the years list, while all
    // four countries are offered.
    songs.Execute("INSERT INTO music (country, year) VALUES ('Germany', 1999)");
    songs.Execute("INSERT INTO music (country, year) VALUES ('UK', 0)");
    songs.Execute("INSERT INTO music (country, year) VALUES ('USA', 2001)");
    songs.Execute("INSERT INTO music (country) VALUES ('Spain')");
    // A single catalogue row shows whether Apply keeps the catalogue or empties it.
    context_.databases.file_catalogue.Execute(
        "INSERT INTO files (added, file, folder, bpm) VALUES ('No', 'a.mp3', '/m/', '120.00')");
    LoadSession(context_);
    opener_.resize(700, 500);
    opener_.show();
  }
  void TearDown() override {
    if (window_) window_->close();
  }
  PreferencesWindow* Open(int rows = 0) {
    PreferencesWindow::Options options;
    options.opener = &opener_;
    // A count of 0 means no playlist, and then Apply shows no closing message.
    options.playlist_rows = [rows] { return rows; };
    window_ = PreferencesWindow::Open(context_, options);
    return window_;
  }
  QString Stored(const char* group, const char* key) {
    IniFile ini;
    ini.Load(context_.paths.PreferencesFile());
    return ini.Value(group, key, "<missing>");
  }
  int64_t CatalogueRows() {
    return context_.databases.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files");
  }

  testing::TempRoot root_;
  testing::ScriptedDialogs dialogs_;
  AppContext context_{root_.Path(), dialogs_};
  QWidget opener_;
  QPointer<PreferencesWindow> window_;
};

TEST_F(PreferencesWindowTest, BuildsOneRowPerEntryAndDisablesItsOpener) {
  PreferencesWindow* w = Open();
  EXPECT_EQ(w->windowTitle(), "Tunewright - Preferences");
  EXPECT_FALSE(opener_.isEnabled());
  EXPECT_EQ(w->size(), opener_.size());
  // Buttons follow the right edge: Apply at width-250 and Cancel at width-130, so at 450 and 570
  // when the width is 700.
  EXPECT_EQ(w->ApplyButton()->geometry(), QRect(700 - 250, 10, 100, 30));
  EXPECT_EQ(w->CancelButton()->geometry(), QRect(700 - 130, 10, 100, 30));
  EXPECT_EQ(w->DefaultButton()->geometry(), QRect(10, 10, 100, 30));
  // Folder fields start at x 260 and stop 80 from the right edge: 700-340 = 360 wide.
  EXPECT_EQ(w->Folder(kAudioFolder)->geometry(), QRect(260, 30, 700 - 340, 30));
  EXPECT_EQ(w->FolderButton(kAudioFolder)->toolTip(), "Choose folder");
  EXPECT_EQ(w->Choice(kShorten)->currentText(), "Random");
  EXPECT_EQ(w->Choice(kShorten)->toolTip(), context_.catalogue[kShorten].help);
  EXPECT_EQ(w->Label(kCountries)->text(), "Countries\n(0 items selected)");
  QStringList years;
  for (int i = 0; i < w->Choices(kYears)->count(); ++i)
    years << w->Choices(kYears)->item(i)->text();
  EXPECT_EQ(years, QStringList({"1999", "2001"}));  // never "0"
  // The scrolling area: 2 folders and 15 choices of 45, 5 lists of 135, 7 groups of 30.
  auto* area = w->findChild<QScrollArea*>();
  // 80 + 765 + 675 + 210 = 1730 tall, and 22 narrower than the window.
  EXPECT_EQ(area->widget()->size(), QSize(700 - 22, 80 + 45 * 17 + 135 * 5 + 30 * 7));
  // Each frame is as tall as its group had grown before its last row: 60, then 45 a row and
  // 160 a list, so no frame reaches into the next.
  const QList<QGroupBox*> frames = area->widget()->findChildren<QGroupBox*>();
  // Sizes: 105 = 60+45 for two folders, 195 = 60+3*45 for four rows, 240 = 60+4*45 for five, and
  // 700 = 60+4*160 for five lists. Each top is the previous top plus its height plus 25, for
  // example 10+105+25 = 140.
  const std::vector<std::pair<int, int>> tops_and_heights = {
      {10, 105}, {140, 195}, {360, 60}, {445, 60}, {530, 195}, {750, 240}, {1015, 700}};
  ASSERT_EQ(frames.size(), static_cast<qsizetype>(tops_and_heights.size()));
  for (qsizetype i = 0; i < frames.size(); ++i) {
    const auto [top, height] = tops_and_heights[static_cast<size_t>(i)];
    EXPECT_EQ(frames[i]->geometry(), QRect(10, top, 700 - 40, height))
        << frames[i]->title().toStdString();
  }
  testing::MaybeSaveScreenshot(*w, "preferences");
  // After a resize to 900 wide, Apply sits at 650, the shorten choice is 600 wide and the folder
  // button is at 830.
  w->resize(900, 600);
  EXPECT_EQ(w->ApplyButton()->x(), 900 - 250);
  EXPECT_EQ(w->Choice(kShorten)->width(), 900 - 300);
  EXPECT_EQ(w->FolderButton(kAudioFolder)->x(), 900 - 70);
}

TEST_F(PreferencesWindowTest, OpensWithTheStoredValues) {
  // Stored countries include italy, which no song has, so only germany and spain can be selected,
  // while the label still counts all three stored values.
  root_.Write("assets/data/tunewright.ini",
              "[Filter]\r\nCountries = germany|italy|spain\r\n[Song length]\r\n"
              "Shorten_songs = Never\r\n[Repeating]\r\nUnique_songs_before_repeating = 7\r\n");
  PreferencesWindow* w = Open();
  EXPECT_EQ(w->Choice(kShorten)->currentText(), "Never");
  QStringList selected;
  for (auto* item : w->Choices(kCountries)->selectedItems()) selected << item->text();
  selected.sort();
  EXPECT_EQ(selected, QStringList({"germany", "spain"}));
  EXPECT_EQ(w->Label(kCountries)->text(), "Countries\n(3 items selected)");
  // A hand-edited value the list does not offer survives an Apply.
  EXPECT_EQ(w->Choice(7)->currentText(), "7");
  w->Apply();
  EXPECT_EQ(Stored("Repeating", "Unique_songs_before_repeating"), "7");
  // Apply writes back only the selected countries, so italy is dropped.
  EXPECT_EQ(Stored("Filter", "Countries"), "germany|spain");
}

TEST_F(PreferencesWindowTest, ApplyChecksThePlaylistLimits) {
  struct Case {
    const char *min_songs, *max_songs, *min_time, *max_time, *message;
  };
  // Case one is refused because 100 is above 50; case two because 2 hours is above 1 hour; case
  // three passes with 10 hours and Infinite.
  const Case cases[] = {
      {"100", "50", "2 minutes", "Infinite", "Maximum songs must be higher than minimum songs."},
      {"100", "100", "2 hours", "1 hour",
       "Maximum playback time must be higher than minimum playback time."},
      {"100", "100", "10 hours", "Infinite", nullptr},
  };
  for (const Case& c : cases) {
    dialogs_.Clear();
    PreferencesWindow* w = Open();
    w->Choice(kMinSongs)->setCurrentText(c.min_songs);
    w->Choice(kMaxSongs)->setCurrentText(c.max_songs);
    w->Choice(kMinTime)->setCurrentText(c.min_time);
    w->Choice(kMaxTime)->setCurrentText(c.max_time);
    w->Apply();
    // On a refusal the window stays open, the opener stays disabled and no file is written; Cancel
    // then gives the opener back.
    if (c.message) {
      EXPECT_EQ(dialogs_.Messages(),
                std::vector<QString>{"Preferences error|" + QString(c.message)});
      EXPECT_EQ(dialogs_.shown()[0].icon, DialogIcon::kError);
      EXPECT_TRUE(w->isVisible());
      EXPECT_FALSE(opener_.isEnabled());
      EXPECT_TRUE(root_.Read("assets/data/tunewright.ini").isEmpty());
      w->Cancel();
    } else {
      EXPECT_TRUE(dialogs_.Messages().empty());
      EXPECT_EQ(context_.preferences.Minimum_number_of_songs, 100);
      EXPECT_EQ(context_.preferences.Minimum_playback_time, "10 hours");
    }
    EXPECT_TRUE(opener_.isEnabled());
  }
}

TEST_F(PreferencesWindowTest, ApplyWritesEveryKeyAndReloads) {
  // With three playlist rows, Apply shows the message that the change applies to new playlists.
  PreferencesWindow* w = Open(/*rows=*/3);
  QListWidget* countries = w->Choices(kCountries);
  for (const char* c : {"uk", "usa"})
    countries->findItems(c, Qt::MatchExactly)[0]->setSelected(true);
  // The label's count follows selections at once.
  EXPECT_EQ(w->Label(kCountries)->text(), "Countries\n(2 items selected)");
  w->Choices(kYears)->findItems("2001", Qt::MatchExactly)[0]->setSelected(true);
  w->Choice(kShorten)->setCurrentText("Always");
  w->Apply();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(opener_.isEnabled());
  EXPECT_EQ(Stored("Filter", "Countries"), "uk|usa");
  EXPECT_EQ(Stored("Filter", "Years"), "2001");
  EXPECT_EQ(Stored("Filter", "Artists"), "");
  // Keys never set are still written, empty, and Pitch_reset is written with 1.0.
  EXPECT_EQ(Stored("Directories Windows", "Path_audiofiles"), "");
  EXPECT_EQ(Stored("Speed", "Pitch_reset"), "1.0");
  EXPECT_EQ(context_.preferences.Shorten_songs, "Always");
  EXPECT_EQ(context_.preferences.Countries, "uk|usa");
  EXPECT_EQ(dialogs_.Messages(),
            std::vector<QString>{
                "Apply preferences|Preferences are applied to new playlists (not to the current "
                "one)."});
  EXPECT_EQ(CatalogueRows(), 1);  // same music folder: the catalogue stays
}

TEST_F(PreferencesWindowTest, ApplyWritesAFreshFileByteForByte) {
  PreferencesWindow* w = Open();
  for (const char* c : {"uk", "usa"})
    w->Choices(kCountries)->findItems(c, Qt::MatchExactly)[0]->setSelected(true);
  w->Choice(kShorten)->setCurrentText("Never");
  w->Apply();
  // The exact file: a three-byte prefix, comment lines, then the groups and keys in a fixed order,
  // every line ending in CRLF.
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "; Tunewright preferences\r\n"
      "; \r\n"
      "; Deleting this file will reset all preferences in Tunewright.\r\n"
      "; Manually modifying may cause errors!\r\n"
      "; \r\n"
      "[Directories Windows]\r\n"
      "Path_audiofiles = \r\n"
      "Path_sleevesfiles = \r\n"
      "[Playlist length]\r\n"
      "Minimum_number_of_songs = 2\r\n"
      "Maximum_number_of_songs = 100\r\n"
      "Minimum_playback_time = 2 minutes\r\n"
      "Maximum_playback_time = Infinite\r\n"
      "[Song length]\r\n"
      "Shorten_songs = Never\r\n"
      "[Repeating]\r\n"
      "Unique_songs_before_repeating = 100\r\n"
      "[Speed]\r\n"
      "BPM_of_first_song = Random\r\n"
      "BPM_order_of_songs = Random\r\n"
      "Maximum_BPM_distance = 2.0\r\n"
      "Pitch_reset = 1.0\r\n"
      "[Transitions]\r\n"
      "Filter_overlapped_beats = Current song\r\n"
      "Combine_beats = Yes\r\n"
      "Combine_basses = No\r\n"
      "Combine_vocals = No\r\n"
      "Combine_melodies = No\r\n"
      "[Filter]\r\n"
      "Countries = uk|usa\r\n"
      "Genres = \r\n"
      "Years = \r\n"
      "Record_labels = \r\n"
      "Artists = \r\n";
  EXPECT_EQ(root_.Read("assets/data/tunewright.ini").toStdString(), expected.toStdString());
}

TEST_F(PreferencesWindowTest, ANewMusicFolderEmptiesTheCatalogue) {
  PreferencesWindow* w = Open();
  dialogs_.ChooseNext("/music/new/");
  // The folder button opens a chooser with its own title and puts the chosen path in the field.
  w->FolderButton(kAudioFolder)->click();
  EXPECT_EQ(dialogs_.shown().back().title, "Choose the path where audiofiles are stored");
  EXPECT_EQ(w->Folder(kAudioFolder)->text(), "/music/new/");
  dialogs_.ChooseNext("");  // cancelled: the field keeps its text
  w->FolderButton(kAudioFolder)->click();
  EXPECT_EQ(w->Folder(kAudioFolder)->text(), "/music/new/");
  w->Apply();
  // A music folder different from the stored one empties the catalogue on Apply.
  EXPECT_EQ(CatalogueRows(), 0);
  EXPECT_EQ(context_.preferences.Path_audiofiles, "/music/new/");
  EXPECT_TRUE(dialogs_.Messages().empty());  // no playlist: no closing message
}

TEST_F(PreferencesWindowTest, CancelAndTheCloseBoxWriteNothing) {
  // The Cancel button and the close box are checked alike: neither writes the file, and both give
  // the opener back.
  for (bool close_box : {false, true}) {
    PreferencesWindow* w = Open();
    w->Choice(kShorten)->setCurrentText("Never");
    if (close_box) {
      w->close();
    } else {
      w->CancelButton()->click();
    }
    EXPECT_TRUE(opener_.isEnabled());
    EXPECT_TRUE(root_.Read("assets/data/tunewright.ini").isEmpty());
  }
}

TEST_F(PreferencesWindowTest, DefaultRestoresChoicesAndClearsFilters) {
  PreferencesWindow* w = Open();
  w->Choice(kShorten)->setCurrentText("Never");
  w->Choices(kCountries)->item(0)->setSelected(true);
  dialogs_.ChooseNext("/somewhere/");
  w->FolderButton(kAudioFolder)->click();
  // Default resets choices and clears list selections but keeps the folder field's chosen path.
  w->DefaultButton()->click();
  EXPECT_EQ(w->Choice(kShorten)->currentText(), "Random");
  EXPECT_TRUE(w->Choices(kCountries)->selectedItems().isEmpty());
  EXPECT_EQ(w->Folder(kAudioFolder)->text(), "/somewhere/");
}

}  // namespace
}  // namespace tw
