/*
 * These tests load real files through WaveformLoader and check the final WaveformLoadReport. The
 * report's state is kDone, kFailed or kCancelled, it carries a message, and on success it holds
 * SongSamples. LoadAll constructs a loader with a thread count, waits for it and only then reads
 * the report. Held copies the held interleaved stereo values, which are 2 × Frames, so they can be
 * compared with the written source. The cases cover WAV round trips with peaks, mono duplicated
 * onto both channels, identical MP3 decodes with one and two threads, failure messages, a very
 * short song, and cancellation, including destroying a loader that is still running.
 */
#include "editor/waveform/waveform_loader.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/waveform/compute_peaks.h"
#include "engine/decode_fixtures.h"

namespace tw {
namespace {

using State = WaveformLoadReport::State;

// The report is read only after Wait returns, so it holds the loader's final state.
WaveformLoadReport LoadAll(const std::string& path, int threads = 2) {
  WaveformLoader loader(path, threads);
  loader.Wait();
  return loader.Report();
}

std::vector<int16_t> Held(const SongSamples& samples) {
  return {samples.Data(), samples.Data() + 2 * samples.Frames()};
}

TEST(WaveformLoader, AWavSongIsHeldSampleForSampleWithItsPeaks) {
  test::TempDir dir;
  const auto source = test::MakeChirpAndNoise(SongSamples::kChunkFrames * 2 + 1234);
  const std::string path = dir.File("song.wav");
  ASSERT_TRUE(test::WriteWav(path, source, 2));
  const WaveformLoadReport report = LoadAll(path);
  ASSERT_EQ(report.state, State::kDone) << report.message;
  // The samples are dereferenced below, so the test stops here if none were produced.
  ASSERT_TRUE(report.samples);
  const SongSamples& samples = *report.samples;
  EXPECT_TRUE(samples.Complete());
  EXPECT_EQ(samples.SampleRate(), 44100);
  EXPECT_EQ(samples.DecodedFrames(), samples.Frames());
  EXPECT_EQ(Held(samples), source);
  // There are about 1000 columns at scale 58, and only max_left is compared against ComputePeaks
  // over the source.
  const int64_t per_pixel = samples.Frames() / 1000;
  const auto peaks = samples.ViewPeaks(0, samples.Frames(), per_pixel, 58);
  const auto want = ComputePeaks(source.data(), per_pixel, samples.Frames(), 58);
  ASSERT_EQ(peaks.size(), want.size());
  for (size_t i = 0; i < peaks.size(); ++i) ASSERT_EQ(peaks[i].max_left, want[i].max_left) << i;
}

TEST(WaveformLoader, AMonoSongShowsOnBothChannels) {
  test::TempDir dir;
  // The five mono samples include both int16 extremes, to show they are copied unchanged into each
  // channel.
  std::vector<int16_t> mono = {100, -200, 300, 32767, -32768};
  const std::string path = dir.File("mono.wav");
  ASSERT_TRUE(test::WriteWav(path, mono, 1));
  const WaveformLoadReport report = LoadAll(path);
  ASSERT_EQ(report.state, State::kDone) << report.message;
  EXPECT_EQ(Held(*report.samples),
            (std::vector<int16_t>{100, 100, -200, -200, 300, 300, 32767, 32767, -32768, -32768}));
}

TEST(WaveformLoader, AnMp3DecodedByTwoThreadsMatchesOneThread) {
  // The test needs the lame encoder to make a 192 kbps MP3 from the generated WAV, and it skips
  // when lame is missing.
  if (!test::HaveProgram("lame")) GTEST_SKIP() << "lame is not installed";
  test::TempDir dir;
  const std::string wav = dir.File("source.wav");
  ASSERT_TRUE(test::WriteWav(wav, test::MakeDrumTrack(128, 10, 1), 2));
  const std::string mp3 = dir.File("song.mp3");
  ASSERT_TRUE(test::RunQuietly("lame --quiet -b 192 " + wav + " " + mp3));
  const WaveformLoadReport two = LoadAll(mp3, 2);
  const WaveformLoadReport one = LoadAll(mp3, 1);
  ASSERT_EQ(two.state, State::kDone) << two.message;
  ASSERT_EQ(one.state, State::kDone) << one.message;
  // The decoded length must be exactly ten seconds at 44100 Hz.
  EXPECT_EQ(two.samples->Frames(), 10 * 44100);
  // Each chunk starts with a seek: sample-accurate seeks give the same song either way.
  const std::vector<int16_t> a = Held(*two.samples);
  const std::vector<int16_t> b = Held(*one.samples);
  ASSERT_EQ(a.size(), b.size());
  int64_t differing = 0;
  int max_difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // The int16 values are promoted to int before subtracting, so even 32767 - (-32768) does not
    // overflow.
    const int d = std::abs(a[i] - b[i]);
    differing += d != 0;
    max_difference = std::max(max_difference, d);
  }
  // The test counts every differing value and reports the largest gap to show how far the two
  // decodes diverge.
  EXPECT_EQ(differing, 0) << "by up to " << max_difference;
}

TEST(WaveformLoader, BadFilesEndWithAClearReport) {
  test::TempDir dir;
  const std::string garbage = dir.File("garbage.mp3");
  // The file is 5000 identical bytes, which no decoder should accept.
  ASSERT_TRUE(test::WriteBytes(garbage, test::Bytes(5000, 0x5A)));
  const std::string empty = dir.File("empty.wav");
  ASSERT_TRUE(test::WriteWav(empty, {}, 2));
  struct Case {
    std::string path, message_part;
  };
  for (const Case& c :
       {Case{dir.File("vanished.mp3"), "does not exist"}, Case{dir.File(""), "does not exist"},
        Case{garbage, "Cannot decode"}, Case{empty, "Cannot decode"}}) {
    const WaveformLoadReport report = LoadAll(c.path);
    EXPECT_EQ(report.state, State::kFailed) << c.path;
    EXPECT_NE(report.message.find(c.message_part), std::string::npos) << report.message;
    // Failed loads must not hand out partial samples.
    EXPECT_FALSE(report.samples) << c.path;
  }
}

TEST(WaveformLoader, AFifthOfASecondLoads) {
  test::TempDir dir;
  const std::string path = dir.File("short.wav");
  // 8820 frames is 44100 / 5, a fifth of a second.
  const auto source = test::MakeChirpAndNoise(8820);
  ASSERT_TRUE(test::WriteWav(path, source, 2));
  const WaveformLoadReport report = LoadAll(path);
  ASSERT_EQ(report.state, State::kDone) << report.message;
  EXPECT_EQ(report.samples->Frames(), 8820);
  // Wider canvases than the song has frames still get one column per frame.
  EXPECT_EQ(report.samples->ViewPeaks(0, 8820, 1, 58).size(), 8821u);
}

TEST(WaveformLoader, CancelEndsLoadingAndKeepsNothingHalfMade) {
  test::TempDir dir;
  const std::string path = dir.File("long.wav");
  // The file holds thirty seconds of stereo silence, long enough that loading is still under way
  // when Cancel is called.
  ASSERT_TRUE(test::WriteWav(path, std::vector<int16_t>(2 * 44100 * 30), 2));
  WaveformLoader loader(path);
  // Cancel comes straight after construction, and Wait then returns once the workers stop.
  loader.Cancel();
  loader.Wait();
  const WaveformLoadReport report = loader.Report();
  EXPECT_EQ(report.state, State::kCancelled);
  EXPECT_FALSE(loader.Running());
  // Samples may or may not exist after a cancel, but if they do, they must not claim to be
  // complete.
  if (report.samples) {
    EXPECT_FALSE(report.samples->Complete());
  }
  // Destroying a running loader cancels and joins it.
  { WaveformLoader dropped(path); }
}

}  // namespace
}  // namespace tw
