/*
 * Maps between float seconds, 4-byte frame offsets and canvas pixels, and applies the cursor,
 * selection and zoom steps on that mapping. Every change of the shown stretch goes through
 * SetView, which recomputes frames per pixel from the view's frames and the canvas width and
 * re-places the cursor pixel. The pixel conversions and drags rely on it having run after Open or
 * Resize.
 */
#include "editor/waveform/editor_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/marker_text.h"
#include "editor/waveform/compute_peaks.h"

namespace tw {
namespace {

// Each further widening step of a zoom-in or a resize moves both edges out by this much more.
constexpr float kWidenStep = 0.005f;
// Below this a zoom-in is refused: the displayed times have 3 decimals.
constexpr float kShortestSpan = 0.03f;

// Floors for a positive divisor, so a byte just left of the view gives pixel -1, not 0:
// FloorDiv(-1, 4) is -1, where -1 / 4 would be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

CanvasSize CanvasSizeFor(int inner_width, int inner_height) {
  return {std::max(inner_width - 200, 1), std::clamp(inner_height - 195, 1, 200)};
}

void EditorView::Open(int64_t song_frames, int sample_rate, int canvas_width, int canvas_height) {
  song_frames_ = std::max<int64_t>(song_frames, 0);
  sample_rate_ = sample_rate > 0 ? sample_rate : 44100;
  width_ = std::max(canvas_width, 1);
  height_ = std::max(canvas_height, 1);
  cursor = 0;
  selection_start = selection_end = selection_length = 0;
  SetView(0, SongSeconds());
}

float EditorView::SongSeconds() const {
  return static_cast<float>(static_cast<double>(song_frames_) / sample_rate_);
}

int64_t EditorView::Bytes(float seconds) const {
  // Rounds to a whole frame before scaling, so 1 s at 44100 Hz is 176400 bytes.
  return 4 * std::llround(static_cast<double>(seconds) * sample_rate_);
}

float EditorView::Seconds(int64_t bytes) const {
  return static_cast<float>(static_cast<double>(FloorDiv(bytes, 4)) / sample_rate_);
}

int64_t EditorView::FramesOf(float start, float end) const {
  // The song's end as a float may round a frame either way: it stands for the last frame.
  const auto frame = [this](float s) {
    if (s >= SongSeconds()) return song_frames_;
    return std::clamp<int64_t>(Bytes(s) / 4, 0, song_frames_);
  };
  return std::max<int64_t>(frame(end) - frame(start), 0);
}

int64_t EditorView::ViewFirstFrame() const {
  return std::clamp<int64_t>(Bytes(view_start) / 4, 0, song_frames_);
}

int64_t EditorView::ViewFrames() const { return FramesOf(view_start, view_end); }

float EditorView::Clamp(float seconds) const { return std::clamp(seconds, 0.0f, SongSeconds()); }

void EditorView::SetView(float start, float end) {
  view_start = start;
  view_end = end;
  view_span = end - start;
  // At least 1: 10 s at 44100 Hz on 1000 pixels gives 441 frames per pixel.
  frames_per_pixel_ = std::max<int64_t>(ViewFrames() / width_, 1);
  cursor_pixel = TimeToPixel(cursor);
}

int EditorView::TimeToPixel(float seconds) const {
  const int64_t x = FloorDiv(Bytes(seconds) - Bytes(view_start), BytesPerPixel());
  return static_cast<int>(std::clamp<int64_t>(x, -(int64_t{1} << 30), int64_t{1} << 30));
}

float EditorView::PixelToTime(int x) const {
  return Seconds(Bytes(view_start) + BytesPerPixel() * x);
}

void EditorView::PressAt(int x) {
  cursor_pixel = x;
  DragTo(x);
}

bool EditorView::DragTo(int x) {
  // The selection length comes from the pixel difference, not from the two times, so it is a whole
  // number of pixels' worth of bytes.
  const int a = cursor_pixel;
  const float ta = PixelToTime(a);
  const float tx = PixelToTime(x);
  if (x > a) {
    selection_start = ta;
    selection_end = tx;
    selection_length = Seconds(BytesPerPixel() * (x - a));
    return false;
  }
  if (x < a) {
    selection_start = tx;
    selection_end = ta;
    selection_length = Seconds(BytesPerPixel() * (a - x));
  } else {
    selection_start = selection_end = selection_length = 0;
  }
  // At or left of the anchor the cursor moves to x while the cursor pixel stays the anchor; a
  // rightward drag keeps the cursor at the anchor's time.
  cursor = tx;
  return true;
}

int EditorView::SelectionPixels() const {
  return static_cast<int>(Bytes(selection_length) / BytesPerPixel());
}

void EditorView::ZoomFull() { SetView(0, SongSeconds()); }

bool EditorView::ZoomToSelection() {
  // A selection with fewer frames than the canvas has pixels would break the frame-per-pixel
  // invariant.
  if (!HasSelection() || Bytes(selection_length) / 4 < width_) return false;
  SetView(selection_start, selection_end);
  return true;
}

bool EditorView::ZoomOut() {
  const float c = HasSelection() ? selection_start + selection_length / 2 : cursor;
  // Doubles each edge's distance from the centre: [10, 20] around 12 becomes [8, 28], then is
  // clipped to the song; a view already clipped on both sides comes back unchanged and returns
  // false.
  float start = c - 2 * (c - view_start);
  float end = c + 2 * (view_end - c);
  start = std::max(start, 0.0f);
  if (end <= start) std::swap(start, end);
  end = std::min(end, SongSeconds());
  if (start == view_start && end == view_end) return false;
  SetView(start, end);
  return true;
}

bool EditorView::ZoomIn() {
  const float c = HasSelection() ? cursor + selection_length / 2 : cursor;
  const float start1 = Clamp(c - (c - view_start) / 2);
  const float end1 = Clamp(c + (view_end - c) / 2);
  float start = start1;
  float end = end1;
  // The two halvings keep a quarter of each side: [0, 40] around 20 first gives [15, 25], and each
  // later pass widens both edges another 0.005 s until there is a frame per pixel.
  for (float w = 0;; w += kWidenStep) {
    start = Clamp(c - (c - start1) / 2 - w);
    end = Clamp(c + (end1 - c) / 2 + w);
    if (FramesOf(start, end) >= width_) break;
    // A song with fewer frames than the canvas has pixels cannot be zoomed into.
    if (start <= 0 && end >= SongSeconds()) return false;
  }
  if (end - start > view_span || end - start < kShortestSpan) return false;
  SetView(start, end);
  return true;
}

void EditorView::Resize(int canvas_width, int canvas_height) {
  width_ = std::max(canvas_width, 1);
  height_ = std::max(canvas_height, 1);
  float start = view_start;
  float end = view_end;
  // Here the widening accumulates, moving the edges out by 0, 0.005, 0.015, 0.03 s and so on.
  for (float w = 0; FramesOf(start, end) < width_; w += kWidenStep) {
    if (start <= 0 && end >= SongSeconds()) break;
    start = Clamp(start - w);
    end = Clamp(end + w);
  }
  SetView(start, end);
}

int EditorView::DefaultScale() const {
  // A flatter canvas gets a larger scale: 1000 by 200 gives 100 - 20 = 80; a square one gives 0,
  // raised to 32.
  return std::clamp(100 - 100 * height_ / width_, kMinWaveformScale, kMaxWaveformScale);
}

int64_t EditorView::PreviewEndBytes() const {
  return Bytes(HasSelection() ? selection_end : view_end);
}

int EditorView::PlayLinePixel(int64_t play_bytes) const {
  return static_cast<int>(FloorDiv(play_bytes - Bytes(view_start), BytesPerPixel()));
}

void EditorView::ReturnCursorAfterPreview() {
  cursor = HasSelection() ? selection_start : PixelToTime(cursor_pixel);
}

ViewTimeTexts EditorView::TimeTexts() const {
  // Initialised by position, so this order must follow the fields of ViewTimeTexts.
  return {MarkerText(cursor, 3),        MarkerText(selection_start, 3),
          MarkerText(selection_end, 3), MarkerText(selection_length, 3),
          MarkerText(view_start, 3),    MarkerText(view_end, 3),
          MarkerText(view_span, 3)};
}

}  // namespace tw
