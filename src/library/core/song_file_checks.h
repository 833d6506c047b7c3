#ifndef TUNEWRIGHT_LIBRARY_CORE_SONG_FILE_CHECKS_H_
#define TUNEWRIGHT_LIBRARY_CORE_SONG_FILE_CHECKS_H_

#include <optional>

#include <QString>

namespace tw {
class Database;
class Dialogs;
}  // namespace tw

namespace tw::library {

// The title of every refusal of a file to add.
inline constexpr char kActionNotAllowed[] = "Action not allowed";
// The open-file requester of "Add record".
inline constexpr char kAddSongRequesterTitle[] = "Choose audiofile to add";
inline constexpr char kAddSongPattern[] =
    "Audiofiles (*.mp1;*.mp2;*.mp3;*.ogg;*.wav;*.aiff;*.flac)|"
    "*.mp1;*.mp2;*.mp3;*.ogg;*.wav;*.aiff;*.flac";
// The sample rate and channel count of every song: the mixer's own.
inline constexpr int kSongSampleRate = 44100;
inline constexpr int kSongChannels = 2;

// Whether a file name's extension (after the last ".", in any case) is one of the song
// formats: mp1, mp2, mp3, ogg, wav, aiff, flac.
bool HasSongFileExtension(const QString& file_name);

// The name a song file is stored under: the path with every occurrence of the music folder's
// text removed.
QString RelativeSongName(const QString& absolute_path, const QString& music_folder);

// Where the requester starts: the file of the song added last when it still exists below the
// music folder, else the music folder.
QString AddSongStartPath(Database& songs, const QString& music_folder);

// Why the file at `absolute_path` cannot become a song, in the order a user meets the
// reasons (already in the library, outside the music folder, no supported format by its
// extension, not 44100 Hz, not stereo); empty when it can. A file that cannot be decoded gets
// the sample-rate refusal.
QString SongFileRefusal(Database& songs, const QString& music_folder, const QString& absolute_path);

// A file the user chose and the checks admitted, with what the record editor starts from.
struct SongToAdd {
  QString absolute_path;
  QString file_name;  // without folder: the editor's title
  QString tempo;      // DetectTempo's text
};

// "Add record" up to the record editor: asks for a file, refuses it with a warning titled
// "Action not allowed" when it cannot become a song, else detects its tempo (the record
// editor reads the tags). Nothing when the user cancelled or a refusal was shown.
std::optional<SongToAdd> ChooseSongToAdd(Database& songs, Dialogs& dialogs,
                                         const QString& music_folder);

}  // namespace tw::library

#endif  // TUNEWRIGHT_LIBRARY_CORE_SONG_FILE_CHECKS_H_
