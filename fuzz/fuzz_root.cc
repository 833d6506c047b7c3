/*
 * Builds the fuzz root: a temporary folder with an assets/data subfolder, opened databases, three
 * inserted songs, a settings catalogue and loaded preferences, aborting on any failure. WriteFile
 * and SetSongMarkers then feed each fuzz input in, as a file below the root or as quoted text in
 * song 1's marker columns. The databases stay open until the destructor closes them.
 */
#include "fuzz/fuzz_root.h"

#include <cstdlib>

#include <QDir>
#include <QFile>

#include "data/song_record.h"
#include "data/song_statements.h"
#include "data/sql_text.h"

namespace tw::fuzz {
namespace {

// The columns of a song that the readers turn from text into numbers and beat grids.
constexpr const char* kMarkerColumns[] = {
    "introprefix",   "introstart",      "introend",     "introloopstart",
    "introloopend",  "introlooprepeat", "breakstart",   "breakend",
    "breakcontinue", "breakloopstart",  "breakloopend", "breaklooprepeat",
    "skipstart",     "skipend",         "breakmute",    "bpm",
    "introbeatlist", "breakbeatlist"};

// Markers sit at fixed offsets from `intro`: intro 10 gives intro 10 to 20, skip 30 to 50 and
// intro loop 10 to 12.5. Song("unset", 0, 0, 0) leaves bpm, intro and break at zero.
SongRecord Song(const QString& title, float bpm, float intro, float brk) {
  SongRecord r;
  r.artist = "Fuzz";
  r.title = title;
  r.bpm = bpm;
  r.filename = title + ".mp3";
  r.introstart = intro;
  r.introend = intro + 10;
  r.breakstart = brk;
  r.breakend = brk + 10;
  r.skipstart = intro + 20;
  r.skipend = intro + 40;
  r.introloopstart = intro;
  r.introloopend = intro + 2.5f;
  r.introlooprepeat = 1;
  r.breaklooprepeat = 1;
  return r;
}

}  // namespace

FuzzRoot::FuzzRoot() {
  // Nothing here may fail quietly: a target over a half-made root would fuzz nothing.
  if (!dir.isValid() || !QDir(dir.path()).mkpath("assets/data") ||
      !OpenDatabases(paths, dialogs, databases)) {
    std::abort();
  }
  Database& songs = databases.song_database;
  for (const SongRecord& r :
       {Song("one", 128, 10, 100), Song("two", 130, 12, 140), Song("unset", 0, 0, 0)}) {
    if (!songs.Execute(SongInsertStatement(r))) std::abort();
  }
  // The catalogue is built only after the inserts, and the preferences load against it.
  catalogue = BuildSettingsCatalogue(songs);
  LoadPreferences(paths, catalogue, preferences);
}

FuzzRoot::~FuzzRoot() { CloseDatabases(databases); }

QString FuzzRoot::WriteFile(const QString& name, const uint8_t* data, size_t size) const {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  return path;
}

void FuzzRoot::SetSongMarkers(const QStringList& texts) {
  QStringList assignments;
  for (qsizetype i = 0; i < texts.size() && i < qsizetype(std::size(kMarkerColumns)); ++i) {
    // Each text is quote-escaped inside single quotes; texts past the last column are dropped.
    assignments << QString(kMarkerColumns[i]) + "='" + EscapeQuotes(texts.at(i)) + "'";
  }
  // With no texts there is nothing to set, and an UPDATE with an empty SET list would not be valid
  // SQL.
  if (assignments.isEmpty()) return;
  databases.song_database.Execute("UPDATE music SET " + assignments.join(',') + " WHERE id=1");
}

}  // namespace tw::fuzz
