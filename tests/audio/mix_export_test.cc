// The export through AudioSystem's MainMixer, and cueing while the mix plays.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio_system.h"
#include "audio/mix_export.h"
#include "audio/mix_fixture.h"
#include "data/whole_file.h"
#include "engine/audio_file_writer.h"
#include "engine/decoder.h"
#include "playlist/song_play_time.h"

namespace tw::testing {
namespace {

// Twelve short click songs of rising tempo, each at the frequency that plays it at the first
// song's tempo, as a playlist would set them.
// The size of a 16-bit stereo WAV file's data chunk.
int64_t WavDataBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray head = file.read(512);
  const qsizetype at = head.indexOf("data");
  if (at < 0 || at + 8 > head.size()) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(head.constData() + at + 4);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (int64_t{p[3]} << 24);
}

struct TwelveSongs {
  QTemporaryDir dir;
  Playlist playlist;
  double expected_seconds = 0;  // of the plain songs

  // `varied`: some songs get a break loop, an intro loop, a skip, a prestart or a continue, and
  // the last one is shortened; each entry's `playtime` is set as a playlist would set it.
  explicit TwelveSongs(bool varied = false) {
    const double anchor = 118;
    for (int i = 0; i < 12; ++i) {
      ClickSong s;
      s.bpm = anchor + (varied ? 0.25 : 1.0) * i;
      s.channel = i % 2;
      s.beats = 72;
      const QString name = QString("song %1's.wav").arg(i + 1);
      WriteClickSong(dir.filePath(name), s);
      PlaylistEntry e = MarkedEntry(s, name, i + 1, 36, std::lround(kRate * anchor / s.bpm));
      auto beat = [&s](int k) { return static_cast<float>(s.Beat(k)); };
      if (varied && i == 2) {  // the break's last 4 beats twice
        e.breakend = beat(36 + 28);
        e.breakloopstart = beat(36 + 24);
        e.breakloopend = e.breakend;
        e.breaklooprepeat = 1;
      }
      if (varied && i == 4) {  // the intro's first 4 beats twice
        e.introend = beat(28);
        e.introloopstart = beat(0);
        e.introloopend = beat(4);
        e.introlooprepeat = 1;
      }
      if (varied && (i == 5 || i == 11)) {
        e.shortened = 1;
        e.skipstart = beat(33);
        e.skipend = beat(35);
      }
      if (varied && i == 7) e.introprefix = 0.4f;
      if (varied && i == 9) e.breakcontinue = 1.0f;
      Grids(&e);
      const float skip = e.shortened ? e.skipend - e.skipstart : 0.0f;
      const double length = s.Beat(s.beats + 1);
      const int position = i == 0 ? kFirstSong : i == 11 && !e.shortened ? kLastSong : kMiddleSong;
      e.playtime = SongPlayTime(position, e.introend, e.breakend, e.breakloopstart, e.breakloopend,
                                e.breaklooprepeat, dir.filePath(name),
                                [length](const QString&) { return length; }) -
                   skip;
      playlist.entries.push_back(e);
      // Alone from the intro's end (the first from 0) to the break, then the break, which the
      // next song's intro overlaps; the last one plays to its end.
      const double own = static_cast<double>(kRate) / e.frequency;
      const double from = i == 0 ? 0.0 : e.introend;
      const double to = i == 11 ? length : e.breakend;
      expected_seconds += (to - from) * own;
    }
    playlist.current = 0;
  }
};

// The scheduler on AudioSystem's MainMixer, as the program has it.
struct ExportRig {
  explicit ExportRig(TwelveSongs& songs) : scheduler(audio.engine(), songs.playlist, host) {
    started = audio.Start(engine::OutputChoice::kNone).isEmpty();
    scheduler.SetMixer(audio.main_mixer());
    scheduler.SetAudioFolder(songs.dir.path() + "/");
  }
  AudioSystem audio;
  PlainMixHost host;
  MixScheduler scheduler;
  ScriptedDialogs dialogs;
  bool started = false;
};

// The whole mix of a file as the engine decodes it (an MP3 without its delay and padding).
std::vector<float> DecodeFile(const QString& path) {
  std::unique_ptr<engine::Decoder> decoder =
      engine::OpenDecoder(QFile::encodeName(path).toStdString());
  if (!decoder) return {};
  std::vector<float> pcm(static_cast<size_t>(2 * decoder->LengthFrames()));
  pcm.resize(static_cast<size_t>(2 * decoder->Read(pcm.data(), decoder->LengthFrames())));
  return pcm;
}

TEST(MixExport, RendersTheWholePlaylistWithItsSongList) {
  TwelveSongs songs(true);
  ExportRig rig(songs);
  ASSERT_TRUE(rig.started);
  AudioSystem& audio = rig.audio;
  MixScheduler& scheduler = rig.scheduler;
  ScriptedDialogs& dialogs = rig.dialogs;
  // An older, longer song list must not leave lines behind.
  const QString out = songs.dir.filePath("mix.wav");
  {
    QFile old(songs.dir.filePath("mix.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
  }

  MixExport mix(audio, scheduler, songs.playlist);
  QString error;
  ASSERT_TRUE(mix.Prepare(out, engine::EncoderFormat::kWav16, dialogs, &error))
      << error.toStdString();
  mix.Start();
  while (mix.Running()) std::this_thread::yield();
  EXPECT_FLOAT_EQ(mix.Progress(), 100.0f);
  ASSERT_TRUE(mix.Finish(0.6f, true, &error)) << error.toStdString();

  // The mix lasts as long as the playlist says: the sum of the running times, each in the
  // time its frequency plays it in.
  const double seconds = static_cast<double>(WavDataBytes(out)) / 4 / kRate;
  double playtime = 0, played = 0, deviation = 0;
  for (const PlaylistEntry& e : songs.playlist.entries) {
    playtime += e.playtime;
    played += e.playtime * kRate / static_cast<double>(e.frequency);
    deviation = std::max(deviation, std::fabs(static_cast<double>(e.frequency) / kRate - 1));
  }
  EXPECT_NEAR(seconds, playtime, playtime * deviation + 0.1);
  EXPECT_NEAR(seconds, played, 0.05);
  EXPECT_TRUE(rig.host.stopped());

  QFile list(songs.dir.filePath("mix.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  const QByteArray text = list.readAll();
  EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(text.count("\r\n"), 12);
  EXPECT_TRUE(text.startsWith("001. ARTIST 1 - TITLE 1\r\n"));
  EXPECT_TRUE(text.endsWith("012. ARTIST 12 - TITLE 12\r\n"));

  // A playing mixer is back, with the player's volume and dynamics.
  EXPECT_TRUE(audio.dynamic_amplification());
  EXPECT_EQ(audio.engine().State(audio.main_mixer()), engine::PlayState::kStopped);
  EXPECT_EQ(scheduler.mixer(), audio.main_mixer());
}

TEST(MixExport, CancelLeavesAShorterFileAndAFailureIsReported) {
  TwelveSongs songs;
  ExportRig rig(songs);
  ASSERT_TRUE(rig.started);
  AudioSystem& audio = rig.audio;
  MixScheduler& scheduler = rig.scheduler;
  ScriptedDialogs& dialogs = rig.dialogs;
  {
    MixExport mix(audio, scheduler, songs.playlist);
    QString error;
    const QString out = songs.dir.filePath("short.mp3");
    ASSERT_TRUE(mix.Prepare(out, engine::EncoderFormat::kMp3_320, dialogs, &error));
    mix.Start();
    while (mix.Running() && mix.rendered_frames() < 10 * kRate) std::this_thread::yield();
    mix.Cancel();
    ASSERT_TRUE(mix.Finish(0.75f, false, &error));
    EXPECT_GT(QFileInfo(out).size(), 0);
    // Whole up to the cancel: it decodes to exactly what was mixed, and nothing is left aside.
    EXPECT_EQ(DecodeFile(out).size(), static_cast<size_t>(2 * mix.rendered_frames()));
    EXPECT_FALSE(QFileInfo::exists(PartialPath(out)));
    EXPECT_LT(mix.rendered_frames(), static_cast<int64_t>(songs.expected_seconds * kRate / 2));
  }
  {
    MixExport mix(audio, scheduler, songs.playlist);
    QString error;
    EXPECT_FALSE(mix.Prepare(songs.dir.filePath("missing/folder/mix.mp3"),
                             engine::EncoderFormat::kMp3_320, dialogs, &error));
    EXPECT_FALSE(error.isEmpty());
    mix.Finish(0.75f, false, nullptr);
    EXPECT_EQ(scheduler.mixer(), audio.main_mixer());
  }
}

// The MP3 export, encoded in segments on every core, decodes to the mix (the same export as
// 16-bit WAV) sample for sample and as closely at the segments' joins as one encoder running
// through; its file takes its name only when whole.
TEST(MixExport, AnMp3ExportDecodesToTheMixAtAndBetweenItsJoins) {
  TwelveSongs songs(true);
  songs.playlist.entries.resize(4);  // over a minute: a few joins
  ExportRig rig(songs);
  ASSERT_TRUE(rig.started);
  int64_t rendered = 0;
  for (const char* name : {"mix.wav", "mix.mp3"}) {
    const QString out = songs.dir.filePath(name);
    MixExport mix(rig.audio, rig.scheduler, songs.playlist);
    QString error;
    ASSERT_TRUE(mix.Prepare(out,
                            QString(name).endsWith("mp3") ? engine::EncoderFormat::kMp3_320
                                                          : engine::EncoderFormat::kWav16,
                            rig.dialogs, &error))
        << error.toStdString();
    mix.Start();
    while (mix.Running()) std::this_thread::yield();
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_TRUE(mix.Finish(0.75f, false, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(PartialPath(out)));
    rendered = mix.rendered_frames();
  }
  const std::vector<float> wav = DecodeFile(songs.dir.filePath("mix.wav"));
  const std::vector<float> mp3 = DecodeFile(songs.dir.filePath("mix.mp3"));
  ASSERT_EQ(wav.size(), static_cast<size_t>(2 * rendered));
  ASSERT_EQ(mp3.size(), wav.size());
  // The reference: the same mix through one encoder running from start to end.
  const QString serial_path = songs.dir.filePath("serial.mp3");
  {
    std::string message;
    auto serial = engine::OpenMp3Writer(QFile::encodeName(serial_path).toStdString(), &message);
    ASSERT_TRUE(serial && serial->Write(wav.data(), rendered) && serial->Finish()) << message;
  }
  const std::vector<float> serial = DecodeFile(serial_path);
  ASSERT_EQ(serial.size(), wav.size());
  // The loudest error in each block of 1152 frames.
  auto block_errors = [&](const std::vector<float>& decoded) {
    std::vector<double> errors(wav.size() / 2 / 1152 + 1, 0.0);
    for (size_t i = 0; i < wav.size(); ++i) {
      errors[i / 2 / 1152] = std::max(errors[i / 2 / 1152], std::fabs(double{decoded[i]} - wav[i]));
    }
    return errors;
  };
  const std::vector<double> errors = block_errors(mp3), serial_errors = block_errors(serial);
  // A join's block and its neighbours against one encoder's error there (the clicks make the
  // error follow the music); the encoder's and the decoder's delays (576 + 529) put the join
  // before the segment's first frame.
  int joins = 0;
  for (int64_t frame = engine::kMp3SegmentFrames; (frame + 2) * 1152 < rendered;
       frame += engine::kMp3SegmentFrames) {
    const int64_t at = (frame * 1152 - 1105) / 1152;
    double join = 0, serial_join = 0;
    for (int64_t b = at - 1; b <= at + 1; ++b) {
      join = std::max(join, errors[b]);
      serial_join = std::max(serial_join, serial_errors[b]);
    }
    EXPECT_LE(join, 1.5 * serial_join + 1e-3) << "join at frame " << frame;
    ++joins;
  }
  double worst = 0, serial_worst = 0;
  for (size_t b = 0; b < errors.size(); ++b) {
    worst = std::max(worst, errors[b]);
    serial_worst = std::max(serial_worst, serial_errors[b]);
  }
  EXPECT_GE(joins, 3);
  // A misaligned decode would err by the clicks themselves.
  EXPECT_LE(worst, 1.5 * serial_worst + 1e-3);
}

// A mix that goes on past the longest its songs can play (here the first song crawls at a
// tenth of its speed) is stopped by the last guard, with a message.
TEST(MixExport, ARenderPastTheLongestItsSongsCanPlayStopsWithAFailure) {
  TwelveSongs songs;
  songs.playlist.entries[0].frequency = kRate / 10;
  ExportRig rig(songs);
  ASSERT_TRUE(rig.started);
  MixExport mix(rig.audio, rig.scheduler, songs.playlist);
  QString error;
  ASSERT_TRUE(mix.Prepare(songs.dir.filePath("mix.wav"), engine::EncoderFormat::kWav16, rig.dialogs,
                          &error));
  mix.Start();
  while (mix.Running()) std::this_thread::yield();
  ASSERT_TRUE(mix.Finish(0.75f, false, &error)) << error.toStdString();
  // The two songs open at that time, each at no less than half speed, and a minute.
  const double first = ClickSong{}.Beat(73);
  EXPECT_LT(mix.rendered_frames(), static_cast<int64_t>((4 * first + 61) * kRate));
  EXPECT_TRUE(mix.Failure().startsWith("The mix went on past the longest its songs can play"))
      << mix.Failure().toStdString();
}

TEST(MixCue, CuesTheRowAtItsIntroEndAndStopsOnAMissingFile) {
  TwelveSongs songs;
  engine::Engine engine;
  engine.Start(engine::OutputChoice::kNone);
  const engine::Channel mixer = engine.CreateMixer(engine::MixerKind::kPlaying);
  PlainMixHost host;
  MixScheduler scheduler(engine, songs.playlist, host);
  scheduler.SetMixer(mixer);
  scheduler.SetAudioFolder(songs.dir.path() + "/");
  ScriptedDialogs dialogs;

  ASSERT_TRUE(scheduler.CueSong(0, false, dialogs));
  EXPECT_EQ(engine.Position(scheduler.View().current.stream).value, 0);
  engine.Play(mixer, true);
  ASSERT_TRUE(scheduler.CueSong(4, false, dialogs));
  const MixView view = scheduler.View();
  EXPECT_EQ(view.current.entry.track, 5);
  EXPECT_EQ(engine.Position(view.current.stream).value, Frame(songs.playlist.entries[4].introend));
  EXPECT_EQ(engine.State(mixer), engine::PlayState::kPlaying);
  EXPECT_EQ(songs.playlist.current, 5);  // the playlist stands on the next song

  // While playing, a missing next song stops the mix with the message.
  QFile::remove(songs.dir.filePath(songs.playlist.entries[7].filename));
  EXPECT_FALSE(scheduler.CueSong(6, false, dialogs));
  EXPECT_EQ(engine.State(mixer), engine::PlayState::kStopped);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0], "Playing error|File does not exist: " + songs.dir.path() + "/" +
                                       songs.playlist.entries[7].filename);
  // Not playing, the same cue goes through: Play will check the file.
  EXPECT_TRUE(scheduler.CueSong(6, false, dialogs));
}

}  // namespace
}  // namespace tw::testing
