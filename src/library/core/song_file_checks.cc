/*
 * Decides whether a file may become a song and carries "Add record" up to the record editor.
 * ChooseSongToAdd opens a requester where AddSongStartPath points, then runs SongFileRefusal's
 * checks in turn: the library lookup by RelativeSongName, the place below the music folder, the
 * extension, then the decoded format. It shows the first refusal as a warning and otherwise
 * measures the tempo with DetectTempo. HasSongFileExtension is also the folder scan's filter.
 */
#include "library/core/song_file_checks.h"

#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "data/database.h"
#include "data/dialogs.h"
#include "data/sql_text.h"
#include "engine/decoder.h"
#include "library/core/detect_tempo.h"

namespace tw::library {
namespace {

std::string FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool IsBelow(const QString& path, const QString& folder) {
  const QString clean_folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  const QString clean_path = QDir::cleanPath(QDir::fromNativeSeparators(path));
  // Comparing cleaned paths with "/" appended keeps "/music2/a.mp3" from counting as below
  // "/music". An empty folder has nothing below it.
  return !clean_folder.isEmpty() && clean_path.startsWith(clean_folder + '/');
}

}  // namespace

bool HasSongFileExtension(const QString& file_name) {
  static const QStringList kFormats = {"mp3", "mp2", "mp1", "ogg", "wav", "aiff", "flac"};
  // A name without a dot gives -1 and is refused. "song.MP3" gives "mp3" after toLower, and
  // "a.mp3.zip" gives "zip".
  const int dot = file_name.lastIndexOf('.');
  return dot >= 0 && kFormats.contains(file_name.mid(dot + 1).toLower());
}

QString RelativeSongName(const QString& absolute_path, const QString& music_folder) {
  QString relative = absolute_path;
  // With no music folder set, the absolute path itself is the stored name.
  if (!music_folder.isEmpty()) relative.remove(music_folder, Qt::CaseSensitive);
  return relative;
}

QString AddSongStartPath(Database& songs, const QString& music_folder) {
  const QString last = songs.LookupText("SELECT filename FROM music ORDER BY id DESC LIMIT 1");
  // The stored name is appended to the folder as text, the same join the readers of `filename`
  // use. The highest id is the song added last.
  if (!last.isEmpty() && QFileInfo::exists(music_folder + last)) return music_folder + last;
  return music_folder;
}

QString SongFileRefusal(Database& songs, const QString& music_folder,
                        const QString& absolute_path) {
  const QString name = QFileInfo(absolute_path).fileName();
  const QString relative = RelativeSongName(absolute_path, music_folder);
  const QString found = songs.LookupText("SELECT id FROM music WHERE filename = '" +
                                         EscapeQuotes(relative) + "' LIMIT 1");
  if (!found.isEmpty()) return name + " does already exists in database.";
  // Every reader joins the music folder and the stored name, so a file elsewhere would be
  // stored under a name that no later lookup finds.
  if (!IsBelow(absolute_path, music_folder)) return name + " is not in the music directory.";
  if (!HasSongFileExtension(name)) {
    return name +
           " does not have a supported audioformat (.mp1, ,.mp2, .mp3, .ogg, .wav, .aiff, .flac).";
  }
  // The decoder lives only for this block; the format is copied into this local and the file
  // closed before the checks below.
  engine::AudioFormat format;
  if (const std::unique_ptr<engine::Decoder> decoder =
          engine::OpenDecoder(FilePath(absolute_path))) {
    format = decoder->Format();
  }
  if (format.sample_rate != kSongSampleRate)
    return name + " does not have a supported samplerate of 44100 Hz.";
  if (format.channels != kSongChannels) return name + " is not stereo.";
  return {};
}

std::optional<SongToAdd> ChooseSongToAdd(Database& songs, Dialogs& dialogs,
                                         const QString& music_folder) {
  // Without a music folder no stored name could be formed, so the user is stopped before choosing
  // a file.
  if (music_folder.isEmpty()) {
    dialogs.Message(kActionNotAllowed, "No music directory selected in preferences.",
                    DialogIcon::kWarning);
    return std::nullopt;
  }
  const QString path = dialogs.OpenFileRequester(
      kAddSongRequesterTitle, AddSongStartPath(songs, music_folder), kAddSongPattern);
  if (path.isEmpty()) return std::nullopt;
  const QString refusal = SongFileRefusal(songs, music_folder, path);
  if (!refusal.isEmpty()) {
    dialogs.Message(kActionNotAllowed, refusal, DialogIcon::kWarning);
    return std::nullopt;
  }
  // The tempo is measured only after every check passed, so a refused file is never decoded for
  // its beat.
  return SongToAdd{path, QFileInfo(path).fileName(), DetectTempo(path)};
}

}  // namespace tw::library
