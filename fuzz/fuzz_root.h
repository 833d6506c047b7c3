// A program root for the fuzz targets: a temporary folder with both databases, the
// preferences and a few songs, kept for the whole run, and a dialogs double that answers
// every requester with a given path and never blocks.
#ifndef TUNEWRIGHT_FUZZ_FUZZ_ROOT_H_
#define TUNEWRIGHT_FUZZ_FUZZ_ROOT_H_

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "data/data_paths.h"
#include "data/databases.h"
#include "data/dialogs.h"
#include "data/preferences.h"
#include "data/settings_catalogue.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_services.h"
#include "playlist/random_source.h"

namespace tw::fuzz {

class AnsweringDialogs : public Dialogs {
 public:
  DialogAnswer Message(const QString&, const QString&, DialogIcon, DialogButtons) override {
    return DialogAnswer::kCancel;
  }
  std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  QString OpenFileRequester(const QString&, const QString&, const QString&) override {
    return path;
  }
  QString SaveFileRequester(const QString&, const QString&, const QString&) override {
    return path;
  }
  QString FolderRequester(const QString&, const QString&) override { return {}; }

  QString path;
};

class IgnoringSink : public PlaylistSink {
 public:
  void ReleaseSlots() override {}
  void ShowRows(const std::vector<PlaylistRow>&) override {}
  void ShowFirstSong(const PlaylistEntry&) override {}
  void StopPlayback() override {}
  void SelectAndCueRow(int) override {}
};

class FuzzRoot {
 public:
  FuzzRoot();
  ~FuzzRoot();

  // The file `name` below the root, holding `size` bytes of `data`.
  QString WriteFile(const QString& name, const uint8_t* data, size_t size) const;
  // Stores the texts as the marker columns of song 1, in the order of kMarkerColumns (missing
  // ones are left as they are).
  void SetSongMarkers(const QStringList& texts);

  QTemporaryDir dir;
  DataPaths paths{dir.path()};
  AnsweringDialogs dialogs;
  Databases databases;
  SettingsCatalogue catalogue;
  Preferences preferences;
  Playlist playlist;
  IgnoringSink sink;
  RandomSource random{7};
  PlaylistServices services{paths,     dialogs,     databases.song_database,
                            catalogue, preferences, playlist,
                            sink,      random,      [](const QString&) { return 300.0; }};
};

}  // namespace tw::fuzz

#endif  // TUNEWRIGHT_FUZZ_FUZZ_ROOT_H_
