// The record editor's waveform on a 6-minute MP3 made here (a drum loop through lame): the time
// from opening the file to the first picture of the whole song while it decodes, and to the
// complete one; then zoom steps, scale changes, cursor moves and drag selections on a 1200 x 200
// canvas, each with everything the window redraws. Then what a 20-minute song holds.
// Usage: bench_waveform [minutes of the long song, default 20; 0 skips it]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>

#include "editor/waveform/canvas_renderer.h"
#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/editor_view.h"
#include "editor/waveform/waveform_loader.h"
#include "engine/decode_fixtures.h"
#include "process_status.h"
#include "timing_stats.h"

namespace {

using tw::bench::StatusKb;

using tw::bench::Clock;
using tw::bench::Ms;
using tw::bench::Stats;
constexpr int kWidth = 1200;
constexpr int kHeight = 200;

// A song with markers in all the usual places, so every colour and label is drawn.
tw::SongRecord Markers() {
  tw::SongRecord r;
  r.introstart = 15.2f;
  r.introprefix = 0.5f;
  r.introend = 30.4f;
  r.introloopstart = 22.8f;
  r.introloopend = 26.6f;
  r.introbeatlist = QStringLiteral("00:16.150\n00:17.100\n00:18.050\n00:19.000\n");
  r.skipstart = 120;
  r.skipend = 150;
  r.breakstart = 300;
  r.breakend = 315.2f;
  r.breakmute = 0.4f;
  r.breakcontinue = 2;
  r.breakloopstart = 307.6f;
  r.breakloopend = 311.4f;
  return r;
}

// The window's re-read: the view's peaks, the bare waveform, the markers, the cursor or the
// selection.
void Redraw(const tw::SongSamples& song, const tw::EditorView& view, const tw::SongRecord& record,
            int scale, tw::CanvasRenderer* renderer) {
  const auto peaks =
      song.ViewPeaks(view.ViewFirstFrame(), view.ViewFrames(), view.FramesPerPixel(), scale);
  renderer->DrawWaveform(view, peaks, record);
  renderer->DrawMarkers(view, record, true, true);
  view.HasSelection() ? renderer->DrawSelection(view) : renderer->DrawCursor(view);
}

std::string MakeMp3(const tw::test::TempDir& dir, const std::string& name, double seconds) {
  const std::string wav = dir.File(name + ".wav");
  const std::string mp3 = dir.File(name + ".mp3");
  tw::test::WriteWav(wav, tw::test::MakeDrumTrack(126, seconds, 7), 2);
  if (!tw::test::RunQuietly("lame --quiet -b 192 " + wav + " " + mp3)) return {};
  std::remove(wav.c_str());
  return mp3;
}

void OpenSong(const std::string& path, int threads) {
  const tw::SongRecord record = Markers();
  const auto start = Clock::now();
  // CPU time of every thread: on a machine busy with other work it tells what the wall clock
  // cannot.
  const std::clock_t cpu_start = std::clock();
  tw::WaveformLoader loader(path, threads);
  tw::EditorView view;
  tw::CanvasRenderer renderer;
  renderer.Resize(kWidth, kHeight);
  // The window's timer would look every few milliseconds; so does this loop.
  double first_picture = -1;
  std::shared_ptr<const tw::SongSamples> song;
  while (loader.Running()) {
    song = loader.Report().samples;
    if (song && song->DecodedFrames() > 0 && first_picture < 0) {
      view.Open(song->Frames(), song->SampleRate(), kWidth, kHeight);
      Redraw(*song, view, record, view.DefaultScale(), &renderer);
      first_picture = Ms(Clock::now() - start);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  loader.Wait();
  const double decoded = Ms(Clock::now() - start);
  const double cpu = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  song = loader.Report().samples;
  view.Open(song->Frames(), song->SampleRate(), kWidth, kHeight);
  Redraw(*song, view, record, view.DefaultScale(), &renderer);
  const double complete = Ms(Clock::now() - start);
  std::printf(
      "open with %d decoding thread%s: first picture %6.1f ms, decoded %6.1f ms, complete "
      "picture %6.1f ms (CPU %6.1f ms)\n",
      threads, threads > 1 ? "s" : "", first_picture, decoded, complete, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const double long_minutes = argc > 1 ? std::atof(argv[1]) : 20.0;
  if (!tw::test::HaveProgram("lame")) {
    std::printf("lame is not installed\n");
    return 1;
  }
  tw::test::TempDir dir;
  const std::string mp3 = MakeMp3(dir, "six", 360);
  if (mp3.empty()) return 1;
  for (const int threads : {1, 2}) OpenSong(mp3, threads);

  tw::WaveformLoader loader(mp3);
  loader.Wait();
  const auto song = loader.Report().samples;
  const tw::SongRecord record = Markers();
  tw::EditorView view;
  view.Open(song->Frames(), song->SampleRate(), kWidth, kHeight);
  tw::CanvasRenderer renderer;
  renderer.Resize(kWidth, kHeight);
  const int scale = view.DefaultScale();

  Stats direct, full_peaks, full, zoom_in, zoom_out, scales, cursor, drag;
  for (int i = 0; i < 5; ++i) {
    auto t = Clock::now();
    const auto peaks = tw::ComputePeaks(song->Data(), view.FramesPerPixel(), song->Frames(), scale);
    direct.Add(Ms(Clock::now() - t));
    t = Clock::now();
    const auto pyramid_peaks = song->ViewPeaks(0, view.ViewFrames(), view.FramesPerPixel(), scale);
    full_peaks.Add(Ms(Clock::now() - t));
    t = Clock::now();
    Redraw(*song, view, record, scale, &renderer);
    full.Add(Ms(Clock::now() - t));
  }
  // Zoom in from the whole song to the finest view around a beat, and back out.
  view.PressAt(static_cast<int>(kWidth * 0.63));
  for (;;) {
    const auto t = Clock::now();
    if (!view.ZoomIn()) break;
    Redraw(*song, view, record, scale, &renderer);
    zoom_in.Add(Ms(Clock::now() - t));
  }
  for (;;) {
    const auto t = Clock::now();
    if (!view.ZoomOut()) break;
    Redraw(*song, view, record, scale, &renderer);
    zoom_out.Add(Ms(Clock::now() - t));
  }
  view.ZoomFull();
  for (int s = tw::kMinWaveformScale; s <= tw::kMaxWaveformScale; s += 8) {
    const auto t = Clock::now();
    Redraw(*song, view, record, s, &renderer);
    scales.Add(Ms(Clock::now() - t));
  }
  Redraw(*song, view, record, scale, &renderer);
  for (int x = 0; x < kWidth; x += 7) {
    const auto t = Clock::now();
    view.PressAt(x);
    renderer.DrawCursor(view);
    cursor.Add(Ms(Clock::now() - t));
  }
  view.PressAt(600);
  for (int x = 600; x >= 0; x -= 5) {
    const auto t = Clock::now();
    view.DragTo(x);
    renderer.DrawDrag(view, 600, x);
    drag.Add(Ms(Clock::now() - t));
  }
  for (int x = 0; x < kWidth; x += 5) {
    const auto t = Clock::now();
    view.DragTo(x);
    renderer.DrawDrag(view, 600, x);
    drag.Add(Ms(Clock::now() - t));
  }
  std::printf("6-minute song, %d x %d canvas, full view at %lld frames a pixel:\n", kWidth, kHeight,
              static_cast<long long>(song->Frames() / kWidth));
  direct.Print("peaks straight from the samples");
  full_peaks.Print("peaks from the pyramid, full view");
  full.Print("full view re-read (pyramid + draw)");
  zoom_in.Print("zoom in step (re-read + draw)");
  zoom_out.Print("zoom out step (re-read + draw)");
  scales.Print("scale change, full view");
  cursor.Print("cursor move, full view");
  drag.Print("drag selection update, full view");
  std::printf("6-minute song holds %.1f MB (samples and pyramid)\n", song->MemoryBytes() / 1e6);

  if (long_minutes > 0) {
    const std::string long_mp3 = MakeMp3(dir, "long", long_minutes * 60);
    const long rss_before = StatusKb("VmRSS");
    const auto t = Clock::now();
    tw::WaveformLoader long_loader(long_mp3);
    long_loader.Wait();
    const double ms = Ms(Clock::now() - t);
    const auto long_song = long_loader.Report().samples;
    if (!long_song) {
      std::printf("%.0f-minute song failed: %s\n", long_minutes,
                  long_loader.Report().message.c_str());
      return 1;
    }
    std::printf(
        "%.0f-minute song: decoded in %.0f ms, holds %.1f MB (samples and pyramid); VmRSS "
        "%+ld kB, VmHWM %ld kB\n",
        long_minutes, ms, long_song->MemoryBytes() / 1e6, StatusKb("VmRSS") - rss_before,
        StatusKb("VmHWM"));
  }
  return 0;
}
