#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_EDITOR_VIEW_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_EDITOR_VIEW_H_

#include <cstdint>

#include <QString>

namespace tw {

// The texts under the canvas, each a 3-decimal marker text.
struct ViewTimeTexts {
  QString cursor;
  QString selection_begin, selection_end, selection_length;
  QString view_begin, view_end, view_length;
};

// The canvas's size in an editor window of that inner size: the window's width less the
// controls' column, and its height less the fields above it, at most 200 pixels high.
struct CanvasSize {
  int width = 1;
  int height = 1;
};
CanvasSize CanvasSizeFor(int inner_width, int inner_height);

// The waveform view's state and its arithmetic: which stretch of the song the canvas shows,
// the cursor, the selection and the zoom steps. Times are seconds as 32-bit floats, as the
// markers are; positions in the audio are 16-bit stereo byte offsets (4 bytes a frame) at the
// song's own rate.
//
// Invariant: the view holds at least one frame per pixel. A song shorter than the canvas is
// wide (under 0.03 s for a 1200-pixel canvas, or a 0.2 s file on a wide one) is shown at one
// frame per pixel from the left edge, so no pixel ever spans zero bytes.
class EditorView {
 public:
  // Public state, as the window and the marker operations read it.
  float view_start = 0;
  float view_end = 0;
  float view_span = 0;
  float cursor = 0;
  int cursor_pixel = 0;
  float selection_start = 0;
  float selection_end = 0;
  float selection_length = 0;  // 0: no selection

  // The song (frames at `sample_rate`) and the canvas. Resets the view to the whole song,
  // cursor and selection to 0.
  void Open(int64_t song_frames, int sample_rate, int canvas_width, int canvas_height);
  int64_t SongFrames() const { return song_frames_; }
  int SampleRate() const { return sample_rate_; }
  float SongSeconds() const;
  int CanvasWidth() const { return width_; }
  int CanvasHeight() const { return height_; }

  // Byte positions, rounded to the nearest frame.
  int64_t Bytes(float seconds) const;
  float Seconds(int64_t bytes) const;

  // The view's frames: the stretch the peaks are computed over.
  int64_t ViewFirstFrame() const;
  int64_t ViewFrames() const;
  int64_t FramesPerPixel() const { return frames_per_pixel_; }
  int64_t BytesPerPixel() const { return 4 * frames_per_pixel_; }

  // x of a time on the canvas; left of the view gives a negative x (rounded down, so a
  // marker just before the view start stays off the canvas).
  int TimeToPixel(float seconds) const;
  // The time under pixel x.
  float PixelToTime(int x) const;
  // Whether a mouse x lies on the canvas (0 to the width, both included).
  bool OnCanvas(int x) const { return x >= 0 && x <= width_; }
  bool HasSelection() const { return selection_length > 0; }

  // Left button down at x: the cursor goes there and any selection is cleared.
  void PressAt(int x);
  // Drag update at x against the anchor (the cursor pixel). Returns true when the cursor
  // time changed (x at or left of the anchor).
  bool DragTo(int x);
  // The width in pixels of the selection box drawn from the cursor pixel.
  int SelectionPixels() const;

  // Zoom steps; each returns whether the view changed. The cursor pixel follows the cursor.
  void ZoomFull();
  bool ZoomToSelection();
  bool ZoomIn();
  bool ZoomOut();
  // After the canvas was resized: widens the view until it holds a frame per pixel.
  void Resize(int canvas_width, int canvas_height);
  // The "Waveform scale" default for the canvas's shape.
  int DefaultScale() const;

  // Preview playback: where it stops (the selection end, else the view end), in bytes, and
  // x of the play line for a play position in bytes.
  int64_t PreviewEndBytes() const;
  int PlayLinePixel(int64_t play_bytes) const;
  // While the preview plays the cursor follows it (the cursor pixel stays); when it stops the
  // cursor returns to the selection start, or to the time under the cursor pixel.
  void FollowPlayback(int64_t play_bytes) { cursor = Seconds(play_bytes); }
  void ReturnCursorAfterPreview();

  ViewTimeTexts TimeTexts() const;

 private:
  // Sets the view to [start, end] and recomputes the frames per pixel and the cursor pixel.
  void SetView(float start, float end);
  int64_t FramesOf(float start, float end) const;
  float Clamp(float seconds) const;

  int64_t song_frames_ = 0;
  int sample_rate_ = 44100;
  int width_ = 1;
  int height_ = 1;
  int64_t frames_per_pixel_ = 1;
};

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_EDITOR_VIEW_H_
