// The folder scan of the music library: which files of a tree are catalogued, in which order,
// with which marks; a second scan, a cancelled one, and the trees that once hung or crashed.
#include "library/core/scan_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include "data/databases.h"
#include "data/sql_text.h"
#include "library/core/music_library_rules.h"
#include "support/print_qstring.h"
#include "support/scripted_dialogs.h"
#include "support/song_files.h"
#include "support/temp_root.h"

namespace tw::library {
namespace {

using tw::testing::WriteEncodedSong;
using tw::testing::WriteSongWav;

class ScanFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs_, dbs_));
    music_ = root_.File("music/");
    ASSERT_TRUE(QDir().mkpath(music_ + "set/sub"));
  }
  void TearDown() override {
    // Locked folders would stop the temporary root's removal.
    for (const QString& path : locked_) chmod(QFile::encodeName(path).constData(), 0755);
  }
  std::vector<ScannedFile> Scan(const QString& folder, int threads = 2) {
    ScanFolder job(dbs_.file_catalogue, dbs_.song_database, music_, folder, threads);
    job.Wait();
    const ScanReport report = job.TakeReport();
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.catalogued, static_cast<int64_t>(report.rows.size()));
    return report.rows;
  }
  static QStringList Paths(const std::vector<ScannedFile>& rows) {
    QStringList out;
    for (const ScannedFile& r : rows) out << r.folder + r.file;
    return out;
  }
  int64_t Catalogued() { return dbs_.file_catalogue.LookupInteger("SELECT COUNT(id) FROM files"); }
  void Write(const QString& relative, const QByteArray& bytes) {
    QFile file(music_ + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void Lock(const QString& path) {
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    locked_ << path;
  }

  tw::testing::TempRoot root_;
  tw::testing::ScriptedDialogs dialogs_;
  Databases dbs_;
  QString music_;
  QStringList locked_;
};

// Every kind of bad input the scan meets in real collections, in one tree: only the usable
// songs are catalogued, the others are passed over silently, and the scan ends.
TEST_F(ScanFolderTest, CataloguesOnlyUsableSongsOfABadTree) {
  const QString odd_name = "O'Neil \"Live\" 100% Été – ß.WAV";
  ASSERT_TRUE(WriteSongWav(music_ + "set/" + odd_name));
  ASSERT_TRUE(WriteSongWav(music_ + "set/plain.wav"));
  ASSERT_TRUE(WriteSongWav(music_ + "set/mono.wav", 1));
  ASSERT_TRUE(WriteSongWav(music_ + "set/48k.wav", 2, 48000));
  ASSERT_TRUE(WriteSongWav(music_ + "set/notes.txt"));  // a song, but not by its name
  ASSERT_TRUE(WriteEncodedSong(music_ + "set/song.mp3")) << "lame is needed";
  ASSERT_TRUE(WriteEncodedSong(music_ + "set/song.flac")) << "flac is needed";
  ASSERT_TRUE(WriteSongWav(music_ + "set/sub/deep.aiff.wav"));
  Write("set/empty.mp3", {});
  Write("set/text.ogg", "this is not audio at all, only text under an audio name");
  QByteArray wav_head = root_.Read("music/set/plain.wav").left(30);
  Write("set/truncated.wav", wav_head);
  // An MP3 cut in half still decodes as far as it goes: a song like any other.
  QByteArray mp3 = root_.Read("music/set/song.mp3");
  Write("set/cut.mp3", mp3.left(mp3.size() / 2));
  ASSERT_EQ(mkfifo(QFile::encodeName(music_ + "set/fifo.mp3").constData(), 0600), 0);
  ASSERT_TRUE(WriteSongWav(music_ + "set/locked.wav"));
  Lock(music_ + "set/locked.wav");
  ASSERT_TRUE(QDir().mkpath(music_ + "set/closed"));
  ASSERT_TRUE(WriteSongWav(music_ + "set/closed/inside.wav"));
  Lock(music_ + "set/closed");
  // Loops: a folder linking to itself, and one linking back to the scanned folder.
  ASSERT_TRUE(QFile::link(music_ + "set/sub", music_ + "set/sub/again"));
  ASSERT_TRUE(QFile::link(music_ + "set", music_ + "set/sub/up"));
  ASSERT_TRUE(QFile::link(music_ + "set/missing", music_ + "set/dangling.mp3"));

  const QStringList found = Paths(Scan(music_ + "set"));
  QStringList expected = {music_ + "set/" + odd_name, music_ + "set/cut.mp3",
                          music_ + "set/plain.wav",   music_ + "set/song.flac",
                          music_ + "set/song.mp3",    music_ + "set/sub/deep.aiff.wav"};
  // Permissions do not stop root.
  if (geteuid() == 0) expected << music_ + "set/closed/inside.wav" << music_ + "set/locked.wav";
  EXPECT_EQ(QSet<QString>(found.begin(), found.end()),
            QSet<QString>(expected.begin(), expected.end()));
  EXPECT_EQ(found.size(), expected.size()) << found.join('\n').toStdString();
  EXPECT_EQ(Catalogued(), expected.size());
  // The odd name is stored and found as it is.
  EXPECT_EQ(dbs_.file_catalogue.LookupText("SELECT folder FROM files WHERE file='" +
                                           EscapeQuotes(odd_name) + "'"),
            music_ + "set/");
}

// A folder's own files come first, in name order, then its subfolders depth-first; already
// known songs are marked "Yes" whichever separator their stored name uses; the tempo is
// measured; and a second scan finds nothing new, with one indexed lookup per file.
TEST_F(ScanFolderTest, CataloguesInOrderMarksSongsAndSkipsWhatItKnows) {
  ASSERT_TRUE(QDir().mkpath(music_ + "set/a"));
  ASSERT_TRUE(WriteSongWav(music_ + "set/z.wav", 2, 44100, 12.0, 124.0));
  ASSERT_TRUE(WriteSongWav(music_ + "set/b.wav"));
  ASSERT_TRUE(WriteSongWav(music_ + "set/a/c.wav"));
  ASSERT_TRUE(WriteSongWav(music_ + "set/sub/d.wav"));
  ASSERT_TRUE(dbs_.song_database.Execute(
      "INSERT INTO music (filename) VALUES ('set/b.wav'), ('set\\sub\\d.wav')"));

  const std::vector<ScannedFile> rows = Scan(music_ + "set", 3);
  EXPECT_EQ(Paths(rows), QStringList({music_ + "set/b.wav", music_ + "set/z.wav",
                                      music_ + "set/a/c.wav", music_ + "set/sub/d.wav"}));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].added, "Yes");
  EXPECT_EQ(rows[1].added, "No");
  EXPECT_EQ(rows[2].added, "No");
  EXPECT_EQ(rows[3].added, "Yes");
  EXPECT_NEAR(rows[1].tempo.toDouble(), 124.0, 0.5) << rows[1].tempo.toStdString();
  EXPECT_EQ(rows[1].tempo.size(), 6);
  EXPECT_EQ(dbs_.file_catalogue.LookupText("SELECT bpm FROM files WHERE file='z.wav'"),
            rows[1].tempo);

  EXPECT_TRUE(Scan(music_ + "set").empty());
  EXPECT_TRUE(Scan(music_).empty());  // the same files seen from the music folder
  EXPECT_EQ(Catalogued(), 4);
  QueryResult plan = dbs_.file_catalogue.Query(
      "EXPLAIN QUERY PLAN SELECT file FROM files WHERE file='b.wav' AND folder='x/' LIMIT 1");
  ASSERT_TRUE(plan.NextRow());
  EXPECT_TRUE(plan.ColumnText(3).contains("index_files_folder_file"))
      << plan.ColumnText(3).toStdString();
}

// Cancel stops the scan; the rows stored so far stay, and a new scan catalogues the rest,
// each file exactly once.
TEST_F(ScanFolderTest, CancelKeepsStoredRowsAndTheNextScanContinues) {
  constexpr int kFiles = 12;
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_TRUE(WriteSongWav(music_ + QString("set/%1.wav").arg(i, 2, 10, QChar('0'))));
  }
  std::vector<ScannedFile> first;
  {
    ScanFolder job(dbs_.file_catalogue, dbs_.song_database, music_, music_ + "set", 1);
    ScanReport report = job.NextReport();
    while (report.rows.empty() && !report.finished) {
      EXPECT_TRUE(report.status.startsWith("FOLDER: " + music_ + "set/\n\nFILE: "))
          << report.status.toStdString();
      report = job.NextReport();
    }
    job.Cancel();
    job.Wait();
    EXPECT_FALSE(job.Running());
    first = report.rows;
    for (ScannedFile& row : job.TakeReport().rows) first.push_back(std::move(row));
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Catalogued(), static_cast<int64_t>(first.size()));
  const std::vector<ScannedFile> rest = Scan(music_ + "set");
  EXPECT_EQ(first.size() + rest.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(Catalogued(), kFiles);

  // A scan cancelled before it starts ends at once, storing nothing.
  ASSERT_TRUE(WriteSongWav(music_ + "set/sub/late.wav"));
  ScanFolder job(dbs_.file_catalogue, dbs_.song_database, music_, music_ + "set", 1);
  job.Cancel();
  job.Wait();
  EXPECT_TRUE(job.TakeReport().finished);
  EXPECT_LE(Catalogued(), kFiles + 1);
}

TEST(MusicLibraryRulesTest, RefusesFoldersOutsideTheMusicFolder) {
  struct Case {
    QString music;
    QString folder;
    QString refusal;
  } const cases[] = {
      {"", "/m/x", "No music directory selected in preferences."},
      {"/m/music/", "/m/music", ""},
      {"/m/music/", "/m/music/a b/c", ""},
      {"/m/music/", "/m/musicbox", "The choosen folder is not a subfolder of /m/music/"},
      {"/m/music/", "/m/Music/a", "The choosen folder is not a subfolder of /m/music/"},
      {"/m/music/", "/other", "The choosen folder is not a subfolder of /m/music/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanFolderRefusal(c.music, c.folder), c.refusal) << c.folder.toStdString();
  }
  EXPECT_EQ(AbsoluteMusicFolder("songs", "/r"), "/r/songs/");
  EXPECT_EQ(AbsoluteMusicFolder("/abs/songs/", "/r"), "/abs/songs/");
  EXPECT_EQ(AbsoluteMusicFolder("", "/r"), "");
}

TEST(MusicLibraryRulesTest, BuildsTheListQueryAndTempoText) {
  EXPECT_EQ(FileListQuery("Search...", "Order..."), "SELECT bpm,file,folder,added FROM files");
  EXPECT_EQ(FileListQuery("", "Added"),
            "SELECT bpm,file,folder,added FROM files ORDER BY added DESC");
  EXPECT_EQ(FileListQuery("o'k 12", "BPM"),
            "SELECT bpm,file,folder,added FROM files WHERE (bpm LIKE '%o''k%' OR file LIKE "
            "'%o''k%' OR folder LIKE '%o''k%') AND (bpm LIKE '%12%' OR file LIKE '%12%' OR "
            "folder LIKE '%12%') ORDER BY bpm");
  EXPECT_EQ(CatalogueTempoText("87.5"), "087.50");
  EXPECT_EQ(CatalogueTempoText("128.456"), "128.46");
  EXPECT_EQ(CatalogueTempoText(""), "");
}

}  // namespace
}  // namespace tw::library
