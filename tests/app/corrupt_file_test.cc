// Damaged, cut and unusual audio files through every path that reads a song: detect-tempo, a
// render whose playlist plays the file after a good song, and the engine's own open and read.
// Each ends with a clear result: no crash, no hang, output bounded by the playlist's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "data/databases.h"
#include "data/preferences.h"
#include "data/song_statements.h"
#include "engine/decode_fixtures.h"
#include "engine/engine.h"
#include "support/cli_run.h"
#include "support/scripted_dialogs.h"
#include "support/temp_root.h"

namespace tw {
namespace {

using test::Bytes;

constexpr double kBpm = 120.0;
constexpr double kSongSeconds = 24.0;

// kPlays: an ordinary file in an unusual form, which every path must read as a whole song.
// kDamaged: a flaw a decoder may step over; played, or refused with the file named.
// kBroken: cannot be played where a mix needs it (refused, or cut short); may be read as far
// as it goes, and a mix names it.
enum class Expect { kPlays, kDamaged, kBroken };

struct Case {
  const char* name;
  const char* file;  // its name (the extension does not choose the decoder)
  Expect expect;
  std::function<Bytes()> make;
};

// The sources every case derives from, written once for the whole program.
class Sources {
 public:
  static const Sources& Get() {
    static const Sources sources;
    return sources;
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  Bytes Read(const std::string& name) const { return test::ReadBytes(Path(name)); }
  // `command` run by the shell with {in} and {out} replaced; the bytes of {out}.
  Bytes Convert(const std::string& name, const std::string& command) const {
    std::string line = command;
    line.replace(line.find("{in}"), 4, Path(name));
    const std::string out = dir_.File("converted");
    for (size_t at; (at = line.find("{out}")) != std::string::npos;) line.replace(at, 5, out);
    EXPECT_TRUE(test::RunQuietly(line)) << line;
    Bytes bytes = test::ReadBytes(out);
    std::remove(out.c_str());
    return bytes;
  }
  bool ok() const { return ok_; }

 private:
  Sources() {
    const std::vector<int16_t> stereo = test::MakeDrumTrack(kBpm, kSongSeconds, 11);
    std::vector<int16_t> mono(stereo.size() / 2);
    std::vector<int16_t> six(stereo.size() * 3);
    for (size_t i = 0; i < mono.size(); ++i) {
      mono[i] = stereo[2 * i];
      for (size_t c = 0; c < 6; ++c) six[6 * i + c] = static_cast<int16_t>(stereo[2 * i] / 2);
    }
    ok_ = test::WriteWav(Path("song.wav"), stereo, 2) &&
          test::WriteWav(Path("mono.wav"), mono, 1) && test::WriteWav(Path("six.wav"), six, 6) &&
          test::WriteAiff(Path("song.aiff"), stereo, 2) &&
          test::RunQuietly("lame --quiet -b 128 " + Path("song.wav") + " " + Path("song.mp3")) &&
          test::RunQuietly("oggenc --quiet -q 2 -o " + Path("song.ogg") + " " + Path("song.wav"));
  }

  test::TempDir dir_;
  bool ok_ = false;
};

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

Bytes Half(const Bytes& bytes) { return Cut(bytes, bytes.size() / 2); }

// A 16-bit stereo WAV of `frames` frames whose header still promises the whole song.
Bytes CutWav(const Bytes& bytes, size_t frames) { return Cut(bytes, 44 + 4 * frames); }

Bytes RandomBytes(size_t size) {
  std::mt19937 random(5);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// An ID3v2 tag of `size` bytes in one text frame; `claimed` overrides the size the header
// gives (a tag that says it runs past the end of the file).
Bytes Id3Tag(size_t size, uint32_t claimed = 0) {
  test::TagFields fields{"Artist", std::string(size, 'x'), "2001", "House"};
  Bytes tag = test::Id3v2Tag(fields);
  if (claimed) {
    for (int i = 0; i < 4; ++i) tag[6 + i] = (claimed >> (21 - 7 * i)) & 0x7F;
  }
  return tag;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Overwrites the middle of the Ogg page that starts at the `n`th "OggS" (the first pages hold
// the headers), so its checksum fails.
Bytes DamageOggPage(Bytes bytes, int n) {
  size_t at = 0;
  for (int found = 0; found <= n; ++found) {
    const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(at ? at + 1 : 0),
                                bytes.end(), std::begin("OggS"), std::end("OggS") - 1);
    if (it == bytes.end()) return bytes;
    at = static_cast<size_t>(it - bytes.begin());
  }
  for (size_t i = at + 60; i < at + 1060 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
  return bytes;
}

std::vector<Case> Cases() {
  const Sources& s = Sources::Get();
  auto read = [&s](const char* name) { return [&s, name] { return s.Read(name); }; };
  auto sox = [&s](const char* options) {
    return [&s, options] { return s.Convert("song.wav", std::string("sox {in} ") + options); };
  };
  const auto k = Expect::kPlays;
  const auto d = Expect::kDamaged;
  const auto x = Expect::kBroken;
  return {
      {"zero bytes", "empty.wav", x, [] { return Bytes(); }},
      {"random bytes", "noise.mp3", x, [] { return RandomBytes(200000); }},
      {"text under an audio name", "notes.ogg", x,
       [] {
         Bytes text;
         for (int i = 0; i < 2000; ++i) test::PutText(&text, "This is not a song.\n");
         return text;
       }},
      {"wav cut in its RIFF header", "cut4.wav", x, [&s] { return Cut(s.Read("song.wav"), 4); }},
      {"wav cut in its format chunk", "cut30.wav", x, [&s] { return Cut(s.Read("song.wav"), 30); }},
      {"wav cut after its header", "cut44.wav", x, [&s] { return CutWav(s.Read("song.wav"), 0); }},
      {"wav of one frame", "one-frame.wav", x, [&s] { return CutWav(s.Read("song.wav"), 1); }},
      {"wav cut before its intro end", "cut5s.wav", x,
       [&s] { return CutWav(s.Read("song.wav"), 5 * test::kRate); }},
      {"wav cut before its break", "half.wav", x, [&s] { return Half(s.Read("song.wav")); }},
      {"aiff cut in its header", "cut20.aiff", x, [&s] { return Cut(s.Read("song.aiff"), 20); }},
      {"aiff cut before its break", "half.aiff", x, [&s] { return Half(s.Read("song.aiff")); }},
      {"mp3 cut in its first frame", "cut200.mp3", x,
       [&s] { return Cut(s.Read("song.mp3"), 200); }},
      {"mp3 cut before its break", "half.mp3", x, [&s] { return Half(s.Read("song.mp3")); }},
      {"ogg cut in its headers", "cut100.ogg", x, [&s] { return Cut(s.Read("song.ogg"), 100); }},
      {"ogg cut in its first pages", "cut5000.ogg", x,
       [&s] { return Cut(s.Read("song.ogg"), 5000); }},
      {"ogg cut before its break", "half.ogg", x, [&s] { return Half(s.Read("song.ogg")); }},
      {"ogg with a damaged page", "damaged.ogg", d,
       [&s] { return DamageOggPage(s.Read("song.ogg"), 6); }},
      {"mp3 behind an ID3 tag that runs past the file", "lying-tag.mp3", d,
       [&s] { return Concat(Id3Tag(10, 0x0FFFFFFF), s.Read("song.mp3")); }},
      {"8-bit wav", "u8.wav", k, sox("-b 8 {out}.wav && mv {out}.wav {out}")},
      {"24-bit wav", "s24.wav", k, sox("-b 24 {out}.wav && mv {out}.wav {out}")},
      {"32-bit wav", "s32.wav", k, sox("-b 32 {out}.wav && mv {out}.wav {out}")},
      {"float wav", "float.wav", k, sox("-e floating-point -b 32 {out}.wav && mv {out}.wav {out}")},
      {"48 kHz wav", "48k.wav", k, sox("-r 48000 {out}.wav && mv {out}.wav {out}")},
      {"mono wav", "mono.wav", k, read("mono.wav")},
      {"six-channel wav", "six.wav", k, read("six.wav")},
      {"aiff", "song.aiff", k, read("song.aiff")},
      {"ogg", "song.ogg", k, read("song.ogg")},
      {"mp3 behind a 3 MB ID3 tag", "big-tag.mp3", k,
       [&s] { return Concat(Id3Tag(3 << 20), s.Read("song.mp3")); }},
  };
}

// Every case written below `folder` under its file name; the paths, in the order of Cases().
std::vector<QString> WriteCases(const QString& folder, const std::vector<Case>& cases) {
  std::vector<QString> paths;
  QDir().mkpath(folder);
  for (const Case& c : cases) {
    paths.push_back(folder + "/" + c.file);
    EXPECT_TRUE(test::WriteBytes(paths.back().toStdString(), c.make())) << c.name;
  }
  return paths;
}

class CorruptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Sources::Get().ok()) << "needs sox, lame and oggenc";
    cases_ = Cases();
    paths_ = WriteCases(root_.File("music"), cases_);
  }

  testing::TempRoot root_;
  std::vector<Case> cases_;
  std::vector<QString> paths_;
};

TEST_F(CorruptFileTest, DetectTempoGivesATempoOrNamesTheFile) {
  for (size_t i = 0; i < cases_.size(); ++i) {
    const Case& c = cases_[i];
    SCOPED_TRACE(c.name);
    const testing::CliRun run =
        testing::RunCliBounded({"detect-tempo", paths_[i]}, {.timeout_ms = 60000});
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    if (run.exit_code == 0) {
      const QStringList fields = run.out.trimmed().split('\t');
      ASSERT_EQ(fields.size(), 2) << run.out.toStdString();
      EXPECT_EQ(fields[1], paths_[i]);
      if (c.expect == Expect::kPlays) {
        EXPECT_NEAR(fields[0].toDouble(), kBpm, 1.0);
      }
    } else {
      EXPECT_NE(c.expect, Expect::kPlays) << run.err.toStdString();
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_TRUE(run.out.isEmpty());
      EXPECT_TRUE(run.err.contains(paths_[i])) << run.err.toStdString();
    }
  }
}

TEST_F(CorruptFileTest, TheEngineOpensAndReadsWithinTheLength) {
  engine::Engine audio;
  ASSERT_TRUE(audio.Start(engine::OutputChoice::kNone).ok());
  std::vector<float> block(2 * 4096);
  for (size_t i = 0; i < cases_.size(); ++i) {
    const Case& c = cases_[i];
    SCOPED_TRACE(c.name);
    std::string error;
    const engine::Channel stream =
        audio.CreateStream(paths_[i].toStdString(), engine::StreamKind::kDecode, &error);
    if (!stream) {
      EXPECT_NE(c.expect, Expect::kPlays) << error;
      EXPECT_NE(error.find(paths_[i].toStdString()), std::string::npos) << error;
      continue;
    }
    const int64_t length = audio.Length(stream).value;
    const int rate = audio.SampleRate(stream);
    ASSERT_GT(rate, 0);
    int64_t read = 0;
    float peak = 0;
    for (int64_t got; (got = audio.ReadFrames(stream, block.data(), 4096)) > 0;) {
      read += got;
      ASSERT_LE(read, length);
      for (int64_t j = 0; j < 2 * got; ++j) {
        const float v = block[static_cast<size_t>(j)];
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
    }
    EXPECT_LE(peak, 1.0f);
    if (c.expect == Expect::kPlays) {
      EXPECT_NEAR(static_cast<double>(length) / rate, kSongSeconds, 0.1);
      EXPECT_EQ(read, length);
      EXPECT_GT(peak, 0.1f);
    }
    // Seeking into a damaged file and reading on ends as well.
    EXPECT_TRUE(audio.SetPosition(stream, engine::Frames(length / 3)));
    while (audio.ReadFrames(stream, block.data(), 4096) > 0) {
    }
    audio.Free(stream);
  }
}

// A render whose playlist plays the case's file between two good songs, so the mix needs its
// intro and its break: either the whole mix with the file played, or it passed over with a
// warning that names it, or exit status 1 with a message that names it; in every case the
// render ends, no longer than the playlist can be.
TEST_F(CorruptFileTest, ARenderEndsWithinThePlaylistsLength) {
  {
    Databases databases;
    testing::ScriptedDialogs dialogs;
    ASSERT_TRUE(OpenDatabases(root_.Paths(), dialogs, databases));
    std::vector<QString> files{"good.wav"};
    for (const Case& c : cases_) files.push_back(c.file);
    for (const QString& file : files) {
      SongRecord r;
      r.artist = "Artist";
      r.title = file;
      r.bpm = kBpm;
      r.filename = file;
      r.introstart = 1;
      r.introend = 9;
      r.breakstart = 13;
      r.breakend = 21;
      ASSERT_TRUE(databases.song_database.Execute(SongInsertStatement(r)));
    }
    CloseDatabases(databases);
    auto writer = OpenPreferencesFile(root_.Paths());
    ASSERT_TRUE(writer.has_value());
    writer->SelectGroup("Directories Windows");
    writer->WriteText("Path_audiofiles", "music/");
    ASSERT_TRUE(writer->Close());
    ASSERT_TRUE(test::WriteBytes(root_.File("music/good.wav").toStdString(),
                                 Sources::Get().Read("song.wav")));
  }
  // Three songs of 24 s, and a margin: no render of this playlist can be longer.
  constexpr double kLongestSeconds = 3 * kSongSeconds + 30;
  constexpr qint64 kLongestBytes = static_cast<qint64>(kLongestSeconds * 44100 * 4) + 4096;
  for (size_t i = 0; i < cases_.size(); ++i) {
    const Case& c = cases_[i];
    SCOPED_TRACE(c.name);
    const QString mix = root_.File("case.mix");
    root_.Write("case.mix", QString("1,%1,1|21.00,21.00,21.00\r\n").arg(i + 2).toUtf8());
    const QString out = root_.File("out.wav");
    QFile::remove(out);
    const testing::CliRun run =
        testing::RunCliBounded({"render", "--root", root_.Path(), "--playlist", mix, "--out", out},
                               {.timeout_ms = 120000, .max_file_bytes = 4 * kLongestBytes});
    EXPECT_FALSE(run.timed_out);
    EXPECT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_LE(QFileInfo(out).size(), kLongestBytes);
    if (run.timed_out || run.crashed) continue;
    if (c.expect == Expect::kPlays) {
      EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
      continue;
    }
    if (c.expect == Expect::kDamaged && run.exit_code == 0) continue;
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1) << run.exit_code;
    EXPECT_TRUE(run.err.contains(c.file)) << run.err.toStdString();
  }
}

}  // namespace
}  // namespace tw
