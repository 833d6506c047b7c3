#include "editor/waveform/canvas_renderer.h"

#include <cmath>
#include <set>
#include <vector>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/editor_view.h"
#include "editor/waveform/marker_layout.h"
#include "editor/waveform/waveform_colours.h"

namespace tw {
namespace {

namespace colours = waveform_colours;

constexpr int kRate = 44100;
constexpr int kWidth = 1200;
constexpr int kHeight = 200;
constexpr int kLeftCentre = kHeight / 4;  // 50

// A 60-second song on a 1200 x 200 canvas: 2205 frames (0.05 s) per pixel, so t seconds lie
// at x = 20 t.
struct Canvas {
  EditorView view;
  CanvasRenderer renderer;
  std::vector<PeakColumn> peaks;

  // `amplitude` 0 draws no waveform (only the centre lines); else a square wave flipping every
  // frame, which fills every column from -amplitude to +amplitude.
  explicit Canvas(int amplitude = 16384) {
    const int64_t frames = 60 * kRate;
    view.Open(frames, kRate, kWidth, kHeight);
    std::vector<int16_t> pcm(static_cast<size_t>(2 * frames));
    for (size_t i = 0; i < pcm.size(); ++i) {
      pcm[i] = static_cast<int16_t>((i / 2) % 2 == 0 ? amplitude : -amplitude);
    }
    peaks = ComputePeaks(pcm.data(), view.FramesPerPixel(), frames, 58);
    renderer.Resize(kWidth, kHeight);
  }
  void Draw(const SongRecord& record, bool fade_in = false, bool fade_out = false) {
    renderer.DrawWaveform(view, peaks, record);
    renderer.DrawMarkers(view, record, fade_in, fade_out);
    renderer.DrawCursor(view);
  }
  QRgb At(CanvasRenderer::Picture picture, int x, int y) const {
    return renderer.Image(picture).pixel(x, y);
  }
};

QRgb Rgb(const QColor& c) { return c.rgb(); }

TEST(CanvasRenderer, SquareWaveColumnsSpanTheirScaledPeaks) {
  Canvas canvas;
  canvas.Draw({});
  // 16384 at scale 58 is 29 pixels: each column from y = 21 to 79 around the left centre 50,
  // and from 121 to 179 around the right centre 150.
  for (const int x : {0, 1, 600, kWidth - 1}) {
    for (int y = 0; y < kHeight; ++y) {
      QRgb want = Rgb(colours::kBackground);
      if ((y >= 21 && y <= 79) || (y >= 121 && y <= 179)) want = Rgb(colours::kDefault);
      if (y == kLeftCentre || y == 150) want = Rgb(colours::kCentreLine);
      if (y == 100) want = Rgb(colours::kSeparator);
      ASSERT_EQ(canvas.At(CanvasRenderer::kBare, x, y), want) << x << ", " << y;
    }
  }
}

TEST(CanvasRenderer, WaveformColoursMarkTheSongsRegions) {
  SongRecord r;
  r.introstart = 10;
  r.introprefix = 2;  // intro colour from 8 s
  r.introend = 20;
  r.introloopstart = 12;
  r.introloopend = 14;
  r.skipstart = 25;
  r.skipend = 30;
  r.breakstart = 40;
  r.breakend = 50;
  r.breakmute = 2;
  r.breakcontinue = 3;
  r.breakloopstart = 42;
  r.breakloopend = 44;
  struct Case {
    float seconds;
    QColor colour;
  };
  const Case with_offsets[] = {
      {7, colours::kDefault},  {8.5, colours::kIntro},    {13, colours::kIntroLoop},
      {19.9, colours::kIntro}, {22, colours::kDefault},   {27, colours::kSkip},
      {41, colours::kBreak},   {43, colours::kBreakLoop}, {49, colours::kMute},
      {52, colours::kBreak},   {54, colours::kDefault},
  };
  Canvas canvas;
  canvas.Draw(r);
  for (const Case& c : with_offsets) {
    EXPECT_EQ(canvas.At(CanvasRenderer::kBare, static_cast<int>(c.seconds * 20), 30), Rgb(c.colour))
        << c.seconds;
  }
  // Without prestart and continue the intro starts at its begin and the break ends at its end.
  r.introprefix = 0;
  r.breakcontinue = 0;
  canvas.Draw(r);
  EXPECT_EQ(canvas.At(CanvasRenderer::kBare, 170, 30), Rgb(colours::kDefault));
  EXPECT_EQ(canvas.At(CanvasRenderer::kBare, 1040, 30), Rgb(colours::kDefault));
}

TEST(CanvasRenderer, WithoutMarkersOnlyTheDefaultColourAndNoLines) {
  Canvas canvas;
  canvas.Draw({}, true, true);
  std::set<QRgb> seen;
  const QImage& image = canvas.renderer.Image(CanvasRenderer::kMarked);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) seen.insert(image.pixel(x, y));
  }
  EXPECT_EQ(seen, (std::set<QRgb>{Rgb(colours::kBackground), Rgb(colours::kDefault),
                                  Rgb(colours::kCentreLine), Rgb(colours::kSeparator)}));
}

// Whether a label's background shows at the left end of the label box from (x, top).
bool LabelAt(const Canvas& canvas, int x, int top) {
  return canvas.At(CanvasRenderer::kMarked, x + 1, top + 1) == Rgb(colours::kLabelBackground);
}

TEST(CanvasRenderer, MarkersAreDashedLinesWithLabelsWhereTheyBelong) {
  SongRecord r;
  r.introstart = 10;
  r.introprefix = 1;
  r.introend = 20;
  r.introloopstart = 12;
  r.introloopend = 14;
  r.breakstart = 40;
  r.breakend = 50;
  r.breakmute = 2;
  r.breakcontinue = 3;
  r.skipstart = 25;
  r.skipend = 30;
  r.introbeatlist = QStringLiteral("00:10.500\n00:11.000\n");
  struct Case {
    float seconds;
    bool labelled;
    int top;  // of the label
  };
  const Case cases[] = {
      {9, true, 20},                     // Intro prestart
      {10, true, 0},                     // Intro begin
      {20, false, 0},                    // Intro end
      {12, true, 40},                    // Intro loop begin
      {14, false, 0},                    // Intro loop end
      {40, true, 0},                     // Break begin
      {50, false, 0},                    // Break end
      {48, true, 20},                    // Break mute
      {53, true, kHeight - 14 - 20},     // Break continue, at the bottom
      {25, true, 0},                     // Skip begin
      {30, false, 0},                    // Skip end
      {10.5, true, kHeight / 2 - 6},     // Intro beat 1
      {11, true, kHeight / 2 - 6 + 20},  // Intro beat 2
  };
  Canvas canvas(0);  // no waveform: only markers and labels light up the picture
  canvas.Draw(r);
  for (const Case& c : cases) {
    const int x = canvas.view.TimeToPixel(c.seconds);
    EXPECT_EQ(x, static_cast<int>(std::lround(c.seconds * 20))) << c.seconds;
    // Dashes 3 pixels long every 6, from the top; labels may cover them.
    for (int y = 0; y < kHeight; ++y) {
      const QRgb pixel = canvas.At(CanvasRenderer::kMarked, x, y);
      if (y % 6 < 3) {
        EXPECT_TRUE(pixel == Rgb(colours::kMarkerLine) || pixel == Rgb(colours::kLabelBackground) ||
                    pixel == Rgb(colours::kLabelText))
            << c.seconds << " at y " << y;
      } else if (pixel != Rgb(colours::kLabelBackground) && pixel != Rgb(colours::kLabelText)) {
        EXPECT_NE(pixel, Rgb(colours::kMarkerLine)) << c.seconds << " at y " << y;
      }
    }
    EXPECT_EQ(LabelAt(canvas, x, c.top), c.labelled) << c.seconds;
  }
  // The picture without markers keeps none of them.
  EXPECT_NE(canvas.At(CanvasRenderer::kBare, 200, 0), Rgb(colours::kMarkerLine));
}

TEST(CanvasRenderer, FadeLinesRunAcrossTheIntroAndTheBreak) {
  SongRecord r;
  r.introstart = 10;
  r.introend = 20;
  r.breakstart = 40;
  r.breakend = 50;
  Canvas canvas(0);
  canvas.Draw(r, true, true);
  // Fade in from (200, H) up to (400, 0), fade out from (800, 0) down to (1000, H): both
  // cross the middle row half way.
  const auto crosses = [&](int x) {
    for (int y = kHeight / 2 - 1; y <= kHeight / 2 + 1; ++y) {
      if (canvas.At(CanvasRenderer::kMarked, x, y) == Rgb(colours::kFadeLine)) return true;
    }
    return false;
  };
  EXPECT_TRUE(crosses(300));
  EXPECT_TRUE(crosses(900));
  EXPECT_FALSE(crosses(600));
  canvas.Draw(r, false, false);
  EXPECT_FALSE(crosses(300));
}

TEST(CanvasRenderer, CursorIsADottedLineOverTheMarkedPicture) {
  Canvas canvas(0);
  canvas.view.PressAt(321);
  canvas.Draw({});
  for (int y = 0; y < kHeight; ++y) {
    const bool dot = y % 3 == 0;
    EXPECT_EQ(canvas.At(CanvasRenderer::kWithCursor, 321, y) == Rgb(colours::kCursor), dot) << y;
  }
  EXPECT_NE(canvas.At(CanvasRenderer::kMarked, 321, 0), Rgb(colours::kCursor));
}

// The columns of row `y` of picture 3 that differ from picture 0.
std::vector<int> XoredColumns(const Canvas& canvas, int y) {
  std::vector<int> columns;
  for (int x = 0; x < kWidth; ++x) {
    if (canvas.At(CanvasRenderer::kWithSelection, x, y) != canvas.At(CanvasRenderer::kMarked, x, y))
      columns.push_back(x);
  }
  return columns;
}

TEST(CanvasRenderer, SelectionBoxIsXoredOverExactlyItsColumns) {
  Canvas canvas;
  canvas.Draw({});
  canvas.view.PressAt(100);
  canvas.view.DragTo(150);
  canvas.renderer.DrawDrag(canvas.view, 100, 150);
  std::vector<int> want;
  for (int x = 100; x < 150; ++x) want.push_back(x);
  EXPECT_EQ(XoredColumns(canvas, 10), want);
  // Black turns into the selection colour, the centre line into its XOR.
  EXPECT_EQ(canvas.At(CanvasRenderer::kWithSelection, 120, 10), Rgb(colours::kSelection));
  EXPECT_EQ(canvas.At(CanvasRenderer::kWithSelection, 120, kLeftCentre),
            qRgb(90 ^ 248, 202 ^ 248, 139 ^ 255));

  // Dragged back left of the anchor: the box runs from the drag end to the anchor.
  canvas.view.DragTo(40);
  canvas.renderer.DrawDrag(canvas.view, 100, 40);
  want.clear();
  for (int x = 40; x < 100; ++x) want.push_back(x);
  EXPECT_EQ(XoredColumns(canvas, 199), want);
  // Redrawn from the view (after a re-read), the box is the same.
  canvas.renderer.DrawSelection(canvas.view);
  EXPECT_EQ(XoredColumns(canvas, 199), want);

  // Zoomed to the selection, the whole canvas is the box.
  ASSERT_TRUE(canvas.view.ZoomToSelection());
  canvas.renderer.DrawSelectionOverAll();
  EXPECT_EQ(XoredColumns(canvas, 10).size(), static_cast<size_t>(kWidth));

  // Back on the anchor: no box, the cursor instead.
  canvas.view.PressAt(70);
  canvas.renderer.DrawDrag(canvas.view, 70, 70);
  EXPECT_EQ(canvas.At(CanvasRenderer::kWithCursor, 70, 0), Rgb(colours::kCursor));
}

TEST(MarkerLayout, LabelsAreShortenedToSevenCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Intro prestart", "Prestar"},   {"Intro begin", "Intro  "}, {"Intro loop begin", "loop   "},
      {"Break begin", "Break  "},      {"Break mute", "mute   "},  {"Break continue", "Cont.  "},
      {"Break loop begin", "loop   "}, {"Skip begin", "Skip   "},  {"Intro beat 3", "beat 3 "},
      {"Break beat 12", "beat 12"},
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(MarkerLabel(name), label) << name;
}

TEST(MarkerLayout, UnsetMarkersAndOffsetsDrawNothing) {
  SongRecord r;
  r.introstart = 10;  // prestart unset: its offset is 0 even though the intro begin is set
  r.breakend = 50;    // mute and continue unset
  r.breakbeatlist = QStringLiteral("00:45.000\r00:00.000\r00:46.000\r");
  std::vector<QString> names;
  for (const DrawnMarker& m : MarkersToDraw(r, kHeight)) names.push_back(m.name);
  EXPECT_EQ(names,
            (std::vector<QString>{"Intro begin", "Break end", "Break beat 1", "Break beat 3"}));
}

}  // namespace
}  // namespace tw
