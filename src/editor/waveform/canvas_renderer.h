#ifndef TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_RENDERER_H_
#define TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_RENDERER_H_

#include <vector>

#include <QFont>
#include <QImage>

#include "data/song_record.h"
#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/editor_view.h"

namespace tw {

// The canvas's four pictures, each an RGB32 image of the canvas's size:
//   0  waveform and markers          (DrawWaveform, then DrawMarkers)
//   1  picture 0 plus the cursor     (DrawCursor)
//   2  the bare waveform             (DrawWaveform)
//   3  picture 0 plus the selection  (DrawSelection, DrawDrag, DrawSelectionOverAll)
// Each step starts from a copy of the picture below it, so a cursor move or a drag redraws
// without touching the peaks. The window shows picture 1 or 3 (plus the play line).
//
// No widgets: any thread may draw, one at a time; labels need a QGuiApplication for fonts.
class CanvasRenderer {
 public:
  enum Picture { kMarked = 0, kWithCursor = 1, kBare = 2, kWithSelection = 3 };

  CanvasRenderer();

  // Allocates the pictures, black.
  void Resize(int width, int height);
  // The label font ("Bebas-Regular" at 8 points once the program has registered it). Drawn
  // without antialiasing, as every other line of the canvas.
  void SetLabelFont(const QFont& font);

  // Draws `peaks` (one element per column from x = 0) coloured by the record's regions into
  // pictures 2 and 0.
  void DrawWaveform(const EditorView& view, const std::vector<PeakColumn>& peaks,
                    const SongRecord& record);
  // The beat grid DrawMarkers shows across the separator (seconds, ascending; `downbeats` a
  // subset of `beats`); empty vectors show none.
  void SetBeatGrid(std::vector<double> beats, std::vector<double> downbeats);
  // Picture 0 = picture 2 plus the beat grid and the record's markers: dashed lines, fade
  // lines, labels.
  void DrawMarkers(const EditorView& view, const SongRecord& record, bool fade_in, bool fade_out);
  // Picture 1 = picture 0 plus the cursor's dotted line at the cursor pixel.
  void DrawCursor(const EditorView& view);
  // Picture 3 = picture 0 plus the selection box (XOR) from the selection start.
  void DrawSelection(const EditorView& view);
  // The drag update from `anchor` to `x`: the box between them into picture 3, or the cursor
  // (picture 1) when they meet. Call after EditorView::DragTo.
  void DrawDrag(const EditorView& view, int anchor, int x);
  // After a zoom to the selection: the whole canvas is the selection.
  void DrawSelectionOverAll();

  const QImage& Image(Picture picture) const { return pictures_[picture]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void XorBox(QImage* image, int x, int width) const;
  void DrawBeatGrid(const EditorView& view, QImage* image) const;

  int width_ = 0;
  int height_ = 0;
  QFont label_font_;
  QImage pictures_[4];
  std::vector<double> grid_beats_;
  std::vector<double> grid_downbeats_;
};

}  // namespace tw

#endif  // TUNEWRIGHT_EDITOR_WAVEFORM_CANVAS_RENDERER_H_
