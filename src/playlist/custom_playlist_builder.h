#ifndef TUNEWRIGHT_PLAYLIST_CUSTOM_PLAYLIST_BUILDER_H_
#define TUNEWRIGHT_PLAYLIST_CUSTOM_PLAYLIST_BUILDER_H_

#include <vector>

#include <QString>
#include <QStringList>

#include "data/preferences.h"
#include "playlist/pick_rules.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_rows.h"
#include "playlist/song_play_time.h"

namespace tw {

class Database;
class RandomSource;
struct PlaylistServices;

// The titles of the builder's refusals: adding and previewing, and applying.
inline constexpr const char* kCustomNotAllowedTitle = "Action not allowed";
inline constexpr const char* kCustomPlaylistErrorTitle = "Custom playlist error";

// One song the picklist offers, as its row shows it.
struct PicklistRow {
  QString bpm;   // "095.50"
  QString song;  // "ARTIST - TITLE", or the file name
  QString id;

  bool operator==(const PicklistRow&) const = default;
};

// The entries of the picklist's order box, the first being the box's caption.
QStringList PicklistOrders();
// The ORDER BY list for an order box text; "Order..." and unknown texts order by artist.
QString PicklistOrder(const QString& order_text);

// Why the builder cannot start (a warning under kCustomNotAllowedTitle): an empty library, or
// the damage of a library that reads as empty. Empty when it can.
QString CustomPlaylistRefusal(Database& songs);

// The custom playlist being built song by song, and the picklist of the songs that may follow
// it. The picklist keeps the random generator's rules with the generator's own code: the tempo
// window of the anchor (the last song that plays at its own tempo), the filters, the repeat
// exclusion and the element combination after the last song's break. Running times, tempos,
// pitches and frequencies are those the loaded playlist will have: the rows are the parsed
// PlaylistText. Everything is derived from the chosen songs, so removing a song restores the
// state from before it was added. No widgets; main thread.
class CustomPlaylistBuilder {
 public:
  // `prefs` are copied: a builder keeps the preferences it was opened with.
  CustomPlaylistBuilder(Database& songs, const Preferences& prefs, RandomSource& random,
                        SongLengthProbe song_length);

  // The candidates of the next song that match a search text (placeholder or empty: all), in
  // the order of an order box text.
  std::vector<PicklistRow> Picklist(const QString& search_text, const QString& order_text) const;
  QString PicklistQuery(const QString& search_text, const QString& order_text) const;
  TempoWindow Window() const;
  // The ids the next song may not have.
  QStringList Excluded() const;

  // Appends song `id` as the last song and recomputes the one before it as a song in the
  // middle. False when a limit refuses it, with the message in `refusal` (under
  // kCustomNotAllowedTitle, error icon), or when there is no such song; nothing changes then.
  bool Add(const QString& id, QString* refusal);
  // Removes the last song; the one before it becomes the last song again.
  void RemoveLast();

  // Why the playlist may not be applied yet (under kCustomPlaylistErrorTitle, error icon);
  // empty when it may.
  QString ApplyRefusal() const;
  // The PlaylistText of the chosen songs.
  QString Text() const;
  // The chosen songs as the playlist will hold them, and their rows as the main list will
  // show them.
  const Playlist& Songs() const { return shown_; }
  std::vector<PlaylistRow> Rows() const { return PlaylistRows(shown_); }
  int size() const { return static_cast<int>(chosen_.size()); }

 private:
  struct Chosen {
    QString id;
    float bpm = 0;
    bool reset = false;  // moves the tempo anchor and plays at its own tempo
    float time = 0;      // running time
    bool shortened = false;
    SongTimes times;
    QString path;  // the audio file, for the running time of a last song
  };

  static QString TextOf(const std::vector<Chosen>& songs);
  // Gives `song` a fresh shortening decision and its running time at `position`.
  void Time(Chosen& song, SongPosition position);

  Database& songs_;
  const Preferences prefs_;
  RandomSource& random_;
  SongLengthProbe song_length_;
  float lowest_ = 0;
  float highest_ = 0;
  QString filter_;
  std::vector<Chosen> chosen_;
  Playlist shown_;
};

// "Apply": the builder's playlist becomes the program's playlist and the session's. A refusal
// is shown through the dialogs; false when it was, or when the text loads no song (an empty
// list), which is then not stored either.
bool ApplyCustomPlaylist(PlaylistServices& services, const CustomPlaylistBuilder& builder);

}  // namespace tw

#endif  // TUNEWRIGHT_PLAYLIST_CUSTOM_PLAYLIST_BUILDER_H_
