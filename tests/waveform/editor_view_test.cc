/*
 * Checks EditorView's pixel and time arithmetic, its cursor and drag selection, its zoom steps and
 * their limits, canvas sizing and preview playback. Tests open a song by frame count and set the
 * view's public fields directly before calling its methods. Most views are 1200 pixels wide at
 * 44100 Hz, so frames per pixel is song frames divided by 1200.
 */
#include "editor/waveform/editor_view.h"

#include <gtest/gtest.h>

#include "data/marker_text.h"

namespace tw {
namespace {

constexpr int kRate = 44100;

// Seconds are truncated to whole frames.
EditorView OpenView(double seconds, int width = 1200, int height = 200) {
  EditorView view;
  view.Open(static_cast<int64_t>(seconds * kRate), kRate, width, height);
  return view;
}

TEST(EditorView, FullViewOfASongAndItsPixelArithmetic) {
  EditorView view = OpenView(360);  // 6 minutes
  EXPECT_EQ(view.view_start, 0.0f);
  EXPECT_FLOAT_EQ(view.view_end, 360.0f);
  EXPECT_EQ(view.ViewFrames(), 360 * kRate);
  EXPECT_EQ(view.FramesPerPixel(), 360 * kRate / 1200);  // 13230
  // Four bytes per frame, as 16-bit stereo: 52920 bytes per pixel.
  EXPECT_EQ(view.BytesPerPixel(), 4 * 13230);
  EXPECT_EQ(view.TimeToPixel(0.0f), 0);
  EXPECT_EQ(view.TimeToPixel(180.0f), 600);
  EXPECT_EQ(view.TimeToPixel(0.29f), 0);  // 12789 frames: still pixel 0
  EXPECT_EQ(view.TimeToPixel(0.30f), 1);  // 13230 frames
  // 600 pixels times 13230 frames is 7938000 frames, which is 180 s.
  EXPECT_FLOAT_EQ(view.PixelToTime(600), 180.0f);
  // The time under a pixel maps back to that pixel.
  for (const int x : {0, 1, 599, 1199, 1200}) EXPECT_EQ(view.TimeToPixel(view.PixelToTime(x)), x);
  const ViewTimeTexts texts = view.TimeTexts();
  EXPECT_EQ(texts.view_end, "06:00.000");
  EXPECT_EQ(texts.view_length, "06:00.000");
  EXPECT_EQ(texts.cursor, "00:00.000");
  EXPECT_EQ(texts.selection_begin, "00:00.000");
}

TEST(EditorView, TimesLeftOfTheViewLieLeftOfTheCanvas) {
  EditorView view = OpenView(360);
  view.selection_start = 100;
  view.selection_length = 10;
  view.selection_end = 110;
  view.cursor = 100;
  ASSERT_TRUE(view.ZoomToSelection());
  // One frame before the view start is not drawn at x = 0.
  EXPECT_EQ(view.TimeToPixel(100.0f - 1.0f / kRate), -1);
  EXPECT_LT(view.TimeToPixel(50.0f), 0);
  // The view starts at 100 s, where the cursor is, so the cursor sits on pixel 0.
  EXPECT_EQ(view.cursor_pixel, 0);
}

TEST(EditorView, PressAndDragSetCursorAndSelection) {
  EditorView view = OpenView(360);
  view.PressAt(100);
  EXPECT_EQ(view.cursor_pixel, 100);
  EXPECT_FLOAT_EQ(view.cursor, view.PixelToTime(100));
  EXPECT_FALSE(view.HasSelection());

  // Rightwards: the cursor stays at the anchor.
  EXPECT_FALSE(view.DragTo(150));
  // DragTo returned false as the cursor stayed put; the leftward drags below move it and return
  // true.
  EXPECT_FLOAT_EQ(view.selection_start, view.PixelToTime(100));
  EXPECT_FLOAT_EQ(view.selection_end, view.PixelToTime(150));
  // 50 pixels times 13230 frames is 661500 frames, which is 15 s.
  EXPECT_FLOAT_EQ(view.selection_length, 50 * 13230.0f / kRate);
  EXPECT_FLOAT_EQ(view.cursor, view.selection_start);
  EXPECT_EQ(view.SelectionPixels(), 50);

  // Leftwards: the cursor moves to the drag end; the anchor pixel stays.
  EXPECT_TRUE(view.DragTo(40));
  EXPECT_FLOAT_EQ(view.selection_start, view.PixelToTime(40));
  EXPECT_FLOAT_EQ(view.selection_end, view.PixelToTime(100));
  EXPECT_FLOAT_EQ(view.cursor, view.PixelToTime(40));
  EXPECT_EQ(view.cursor_pixel, 100);

  // Back on the anchor: no selection, cursor at the anchor.
  EXPECT_TRUE(view.DragTo(100));
  EXPECT_FALSE(view.HasSelection());
  EXPECT_FLOAT_EQ(view.cursor, view.PixelToTime(100));

  // A click at the cursor pixel clears a selection.
  view.DragTo(300);
  view.PressAt(100);
  EXPECT_FALSE(view.HasSelection());
  // The canvas width itself, 1200, still counts as on the canvas.
  EXPECT_TRUE(view.OnCanvas(0) && view.OnCanvas(1200));
  EXPECT_FALSE(view.OnCanvas(-1) || view.OnCanvas(1201));
}

TEST(EditorView, ZoomInQuartersTheSpanAroundTheCursorThenStopsAtThreeHundredths) {
  EditorView view = OpenView(180);
  view.PressAt(600);  // 90 s
  const float c = view.cursor;
  ASSERT_TRUE(view.ZoomIn());
  // 180 s quartered is 45 s, centred on 90 s: from 67.5 s.
  EXPECT_NEAR(view.view_span, 45.0f, 1e-3);
  EXPECT_NEAR(view.view_start, c - 22.5f, 1e-3);
  EXPECT_EQ(view.cursor_pixel, view.TimeToPixel(c));
  int steps = 1;
  float last_span = view.view_span;
  // Spans run 11.25, 2.81, 0.70, 0.18 and 0.044 s. The 100-step cap keeps a zoom that never
  // refuses from looping forever.
  while (view.ZoomIn() && steps < 100) {
    ++steps;
    EXPECT_LT(view.view_span, last_span);
    EXPECT_GE(view.view_span, 0.03f);
    EXPECT_GE(view.ViewFrames(), 1200);
    last_span = view.view_span;
  }
  EXPECT_LT(steps, 20);
  // Refused: the view is exactly as it was, and its texts agree with it.
  const float start = view.view_start;
  const float end = view.view_end;
  EXPECT_FALSE(view.ZoomIn());
  EXPECT_EQ(view.view_start, start);
  EXPECT_EQ(view.view_end, end);
  // At the limit each pixel holds one frame.
  EXPECT_EQ(view.FramesPerPixel(), 1);
}

TEST(EditorView, ZoomOutDoublesAroundTheSelectionMiddleAndClampsToTheSong) {
  EditorView view = OpenView(200);
  view.selection_start = view.cursor = 50;
  view.selection_end = 70;
  view.selection_length = 20;
  ASSERT_TRUE(view.ZoomToSelection());
  // Zoomed to 50..70 s, the selection fills all 1200 pixels.
  EXPECT_EQ(view.cursor_pixel, 0);
  EXPECT_EQ(view.SelectionPixels(), 1200);
  ASSERT_TRUE(view.ZoomOut());  // around 60: 40 .. 80
  EXPECT_FLOAT_EQ(view.view_start, 40.0f);
  EXPECT_FLOAT_EQ(view.view_end, 80.0f);
  ASSERT_TRUE(view.ZoomOut());  // 20 .. 100
  // The view is clipped at zero rather than shifted, so it ends at 140 s and spans 140 s, not 160.
  ASSERT_TRUE(view.ZoomOut());  // -20 .. 140 -> 0 .. 140
  EXPECT_EQ(view.view_start, 0.0f);
  EXPECT_FLOAT_EQ(view.view_end, 140.0f);
  // 0..280 s is clipped to the 200 s song; a further zoom out is refused.
  ASSERT_TRUE(view.ZoomOut());
  EXPECT_FLOAT_EQ(view.view_end, 200.0f);
  EXPECT_FALSE(view.ZoomOut());
}

TEST(EditorView, ZoomToSelectionNeedsAFramePerPixel) {
  EditorView view = OpenView(60);
  view.PressAt(10);
  // At 2205 frames per pixel, one pixel holds 2205 frames, and 2205 / 1200 gives 1 frame per
  // pixel.
  view.DragTo(11);  // one pixel: 2205 frames, enough for 1200 pixels
  EXPECT_TRUE(view.ZoomToSelection());
  EXPECT_EQ(view.FramesPerPixel(), 1);
  view.ZoomFull();
  view.selection_start = view.cursor = 10;
  // 1199 frames cannot give 1200 pixels a frame each, so the zoom is refused and the view left
  // unchanged.
  view.selection_length = 1199.0f / kRate;
  view.selection_end = 10 + view.selection_length;
  const float start = view.view_start;
  EXPECT_FALSE(view.ZoomToSelection());
  EXPECT_EQ(view.view_start, start);
  view.selection_length = 0;
  EXPECT_FALSE(view.ZoomToSelection());
}

TEST(EditorView, DefaultScaleFollowsTheCanvasShape) {
  struct Case {
    int width, height, scale;
  };
  for (const Case& c :
       {Case{350, 150, 58}, Case{200, 200, 32}, Case{5000, 10, 100}, Case{1000, 200, 80}}) {
    EditorView view = OpenView(60, c.width, c.height);
    EXPECT_EQ(view.DefaultScale(), c.scale) << c.width << "x" << c.height;
  }
}

TEST(EditorView, ASongShorterThanTheCanvasIsShownAtOneFramePerPixel) {
  EditorView view;
  view.Open(8820, kRate, 1200, 150);  // 0.2 s
  // 8820 / 1200 is 7.35, truncated to 7.
  EXPECT_EQ(view.FramesPerPixel(), 7);
  view.Open(600, kRate, 1200, 150);  // 600 frames on 1200 pixels
  // 600 / 1200 would be 0; one frame per pixel is used instead, so the song ends at pixel 600.
  EXPECT_EQ(view.FramesPerPixel(), 1);
  EXPECT_EQ(view.BytesPerPixel(), 4);
  EXPECT_EQ(view.TimeToPixel(view.SongSeconds()), 600);
  view.PressAt(300);
  EXPECT_FALSE(view.ZoomIn());
  view.Resize(2000, 150);
  EXPECT_EQ(view.FramesPerPixel(), 1);
  EXPECT_EQ(view.view_start, 0.0f);
  view.Open(0, kRate, 1200, 150);
  // An empty song still maps one frame to a pixel, so 1 s lies 44100 pixels right.
  EXPECT_EQ(view.TimeToPixel(1.0f), kRate);
}

TEST(EditorView, CanvasTakesTheWindowLessItsControlsAtMost200High) {
  // From a 550 x 345 window the controls take 200 across and 195 down.
  EXPECT_EQ(CanvasSizeFor(550, 345).width, 350);
  EXPECT_EQ(CanvasSizeFor(550, 345).height, 150);
  EXPECT_EQ(CanvasSizeFor(1400, 700).height, 200);
  // A window smaller than its controls still gets a 1 x 1 canvas.
  EXPECT_EQ(CanvasSizeFor(100, 100).width, 1);
  EXPECT_EQ(CanvasSizeFor(100, 100).height, 1);
}

TEST(EditorView, ResizeWidensAViewThatNoLongerHoldsAFramePerPixel) {
  EditorView view = OpenView(60, 500, 150);
  view.selection_start = view.cursor = 30;
  view.selection_length = 600.0f / kRate;
  view.selection_end = 30 + view.selection_length;
  view.Resize(400, 150);
  // 600 frames hold one per pixel at 400 wide, so the zoom succeeds.
  ASSERT_TRUE(view.ZoomToSelection());
  // At 1600 wide, 600 frames no longer give a frame per pixel, so the view widens around the
  // selection.
  view.Resize(1600, 150);
  EXPECT_GE(view.ViewFrames(), 1600);
  EXPECT_LT(view.view_start, 30.0f);
  EXPECT_GT(view.view_end, 30.0f + 600.0f / kRate);
  EXPECT_EQ(view.DefaultScale(), 91);
}

TEST(EditorView, PreviewStopsAtTheSelectionEndElseTheViewEnd) {
  EditorView view = OpenView(60);
  // With no selection the preview runs to the end of the full view: 4 bytes times 2646000 frames.
  EXPECT_EQ(view.PreviewEndBytes(), 4 * 60 * kRate);
  view.PressAt(100);
  view.DragTo(200);
  EXPECT_EQ(view.PreviewEndBytes(), view.Bytes(view.selection_end));
  // PlayLinePixel maps a byte position back to its pixel.
  EXPECT_EQ(view.PlayLinePixel(view.Bytes(view.PixelToTime(150))), 150);

  // Playback moves the cursor, not its pixel; stopping returns it to where it started.
  view.FollowPlayback(view.Bytes(view.PixelToTime(180)));
  EXPECT_EQ(view.TimeTexts().cursor, MarkerText(view.PixelToTime(180), 3));
  view.ReturnCursorAfterPreview();
  // With a selection, the cursor returns to the selection start.
  EXPECT_EQ(view.cursor, view.selection_start);
  view.PressAt(300);
  view.FollowPlayback(view.Bytes(view.view_end));
  view.ReturnCursorAfterPreview();
  // After a new press, the cursor returns to the pressed time rather than to the old selection
  // start.
  EXPECT_EQ(view.cursor, view.PixelToTime(300));
  EXPECT_EQ(view.cursor_pixel, 300);
}

}  // namespace
}  // namespace tw
