#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include "support/little_endian.h"

namespace tw {
namespace {

using testing::ReadLe;

// The click track the build writes for the beat sync test: the tempo lock measures one beat
// as the file's length over 32, so the clicks must start exactly half a second apart.
TEST(BuiltAssets, BeatsFileHoldsThirtyTwoEvenlySpacedClicks) {
  QFile file(QString(TW_SOURCE_DIR) + "/assets/beats.wav");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "build the assets target first";
  const QByteArray wav = file.readAll();
  ASSERT_GE(wav.size(), 12);
  ASSERT_EQ(wav.left(4), "RIFF");
  ASSERT_EQ(wav.mid(8, 4), "WAVE");
  QByteArray format, data;
  for (qsizetype at = 12; at + 8 <= wav.size();) {
    const uint32_t size = ReadLe(wav, at + 4, 4);
    if (wav.mid(at, 4) == "fmt ") format = wav.mid(at + 8, size);
    if (wav.mid(at, 4) == "data") data = wav.mid(at + 8, size);
    at += 8 + size + (size & 1);
  }
  ASSERT_GE(format.size(), 16);
  EXPECT_EQ(ReadLe(format, 0, 2), 1u);  // PCM
  EXPECT_EQ(ReadLe(format, 2, 2), 2u);  // stereo
  EXPECT_EQ(ReadLe(format, 4, 4), 44100u);
  EXPECT_EQ(ReadLe(format, 14, 2), 16u);

  constexpr int kFramesPerBeat = 44100 / 2;         // 120 BPM
  ASSERT_EQ(data.size(), 32 * kFramesPerBeat * 4);  // 16 s
  std::vector<int16_t> samples(static_cast<size_t>(data.size() / 2));
  std::memcpy(samples.data(), data.constData(), static_cast<size_t>(data.size()));
  std::vector<int> onsets;  // the first sounding frame after a silence
  bool sounding = false;
  int silent_run = kFramesPerBeat;
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
    const int16_t left = samples[2 * frame], right = samples[2 * frame + 1];
    ASSERT_EQ(left, right) << "frame " << frame;
    if (left == 0) {
      ++silent_run;
      // A click's own zero crossings are single frames; a gap between clicks is long.
      if (silent_run > 100) sounding = false;
      continue;
    }
    if (!sounding) onsets.push_back(static_cast<int>(frame));
    sounding = true;
    silent_run = 0;
  }
  ASSERT_EQ(onsets.size(), 32u);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(onsets[k] - onsets[0], k * kFramesPerBeat) << k;
  EXPECT_LT(onsets[0], 10);  // the first click starts the file
}

}  // namespace
}  // namespace tw
