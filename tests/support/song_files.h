// Small audio files for the library tests: WAVs of a drum loop in any rate and channel count,
// and the same encoded to MP3 or FLAC by Debian's command-line encoders.
#ifndef TUNEWRIGHT_TESTS_SUPPORT_SONG_FILES_H_
#define TUNEWRIGHT_TESTS_SUPPORT_SONG_FILES_H_

#include <QFile>
#include <QString>

#include "engine/decode_fixtures.h"

namespace tw::testing {

// A drum loop at `bpm`; the header claims `rate` (the samples are the same).
inline bool WriteSongWav(const QString& path, int channels = 2, int rate = 44100,
                         double seconds = 2.0, double bpm = 124.0) {
  const std::vector<int16_t> stereo = test::MakeDrumTrack(bpm, seconds, 1);
  std::vector<int16_t> samples;
  samples.reserve(stereo.size());
  for (size_t i = 0; i < stereo.size(); i += 2) {
    for (int c = 0; c < channels; ++c) samples.push_back(stereo[i]);
  }
  const std::string file = QFile::encodeName(path).toStdString();
  if (!test::WriteWav(file, samples, channels)) return false;
  if (rate == test::kRate) return true;
  test::Bytes bytes = test::ReadBytes(file);
  test::Bytes fields;
  test::PutLe(&fields, static_cast<uint32_t>(rate), 4);
  test::PutLe(&fields, static_cast<uint32_t>(rate * channels * 2), 4);
  std::copy(fields.begin(), fields.end(), bytes.begin() + 24);
  return test::WriteBytes(file, bytes);
}

// Encodes a stereo drum loop to `path` with "lame" (.mp3) or "flac" (.flac); false when the
// encoder is missing or fails.
inline bool WriteEncodedSong(const QString& path, double seconds = 2.0, double bpm = 124.0) {
  const bool mp3 = path.endsWith(".mp3", Qt::CaseInsensitive);
  const std::string program = mp3 ? "lame" : "flac";
  if (!test::HaveProgram(program)) return false;
  const QString wav = path + ".source.wav";
  if (!WriteSongWav(wav, 2, test::kRate, seconds, bpm)) return false;
  const std::string in = "'" + QFile::encodeName(wav).toStdString() + "'";
  const std::string out = "'" + QFile::encodeName(path).toStdString() + "'";
  const bool ok = test::RunQuietly(mp3 ? "lame --quiet -b 128 " + in + " " + out
                                       : "flac --silent -f -o " + out + " " + in);
  QFile::remove(wav);
  return ok;
}

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_SONG_FILES_H_
