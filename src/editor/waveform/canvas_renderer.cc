/*
 * Renders the editor canvas into four layered RGB32 pictures by writing pixels directly.
 * DrawWaveform paints peak columns coloured by the record's regions into the bare picture and
 * copies it into the marked picture. DrawMarkers rebuilds the marked picture from the bare one,
 * adding the beat grid, dashed marker lines, fade lines and labels. The cursor and selection steps
 * each copy the marked picture and add their overlay, so after a marker or waveform change the
 * upper pictures show it only once they are drawn again. The pixel helpers clip every write, so
 * coordinates off the canvas are dropped.
 */
#include "editor/waveform/canvas_renderer.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QPainter>

#include "editor/waveform/marker_layout.h"
#include "editor/waveform/waveform_colours.h"

namespace tw {
namespace {

namespace colours = waveform_colours;

// A coloured stretch of the song in pixels; matches x when both its bounds are set.
struct Region {
  // False when either bound is zero or below, or when the extra condition fails; an unset region
  // matches no column.
  bool set = false;
  int from = 0;
  int to = 0;
  QRgb colour = 0;
  bool Contains(int x) const { return set && from <= x && x <= to; }
};

Region MakeRegion(const EditorView& view, float start, float end, const QColor& colour,
                  bool extra_condition = true) {
  Region r;
  // A bound of exactly 0 counts as unset, so a loop from 0 s to 12 s gets no colour.
  r.set = extra_condition && start > 0 && end > 0;
  if (r.set) {
    r.from = view.TimeToPixel(start);
    r.to = view.TimeToPixel(end);
  }
  r.colour = colour.rgb();
  return r;
}

// Writes straight into the scan line, which assumes a 32-bit format such as the RGB32 pictures
// made by Resize.
void SetPixel(QImage* image, int x, int y, QRgb colour) {
  if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) return;
  reinterpret_cast<QRgb*>(image->scanLine(y))[x] = colour;
}

void VerticalLine(QImage* image, int x, int y1, int y2, QRgb colour) {
  if (x < 0 || x >= image->width()) return;
  // Takes y1 and y2 in either order, since a column's minimum maps to a larger y than its maximum,
  // and clamps the span to the image's rows.
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), image->height() - 1);
  for (int y = top; y <= bottom; ++y) reinterpret_cast<QRgb*>(image->scanLine(y))[x] = colour;
}

void HorizontalLine(QImage* image, int y, QRgb colour) {
  if (y < 0 || y >= image->height()) return;
  auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
  std::fill(line, line + image->width(), colour);
}

}  // namespace

// Goes through SetLabelFont so the default font is also drawn without antialiasing.
CanvasRenderer::CanvasRenderer() { SetLabelFont(QFont(QStringLiteral("Bebas Neue"), 8)); }

void CanvasRenderer::SetLabelFont(const QFont& font) {
  label_font_ = font;
  label_font_.setStyleStrategy(QFont::NoAntialias);
}

void CanvasRenderer::Resize(int width, int height) {
  // Sizes of at least 1 keep every QImage non-null; every picture is replaced, so all must be
  // drawn again starting from DrawWaveform.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  for (QImage& picture : pictures_) {
    picture = QImage(width_, height_, QImage::Format_RGB32);
    picture.fill(colours::kBackground);
  }
}

void CanvasRenderer::DrawWaveform(const EditorView& view, const std::vector<PeakColumn>& peaks,
                                  const SongRecord& r) {
  QImage& image = pictures_[kBare];
  image.fill(colours::kBackground);
  // The intro region reaches back by introprefix, so introstart 30 with introprefix 4 is coloured
  // from 26 s. The mute region covers the last breakmute seconds before breakend, and only exists
  // when both are positive.
  const float intro_from = r.introprefix > 0 ? r.introstart - r.introprefix : r.introstart;
  // The break region reaches forward by breakcontinue, so breakend 200 with breakcontinue 8 is
  // coloured up to 208 s.
  const float break_to = r.breakcontinue > 0 ? r.breakend + r.breakcontinue : r.breakend;
  // In order of precedence: a stretch in several regions takes the first one's colour.
  const Region regions[] = {
      MakeRegion(view, r.introloopstart, r.introloopend, colours::kIntroLoop),
      MakeRegion(view, intro_from, r.introend, colours::kIntro),
      MakeRegion(view, r.breakloopstart, r.breakloopend, colours::kBreakLoop),
      MakeRegion(view, r.breakend - r.breakmute, r.breakend, colours::kMute,
                 r.breakmute > 0 && r.breakend > 0),
      MakeRegion(view, r.breakstart, break_to, colours::kBreak),
      MakeRegion(view, r.skipstart, r.skipend, colours::kSkip),
  };
  // Left channel centred at a quarter of the height, right at three quarters; at height 200 these
  // are 50 and 150, with the separator at 100.
  const int y_left = height_ / 4;
  const int y_right = height_ / 4 + height_ / 2;
  // Columns beyond the canvas or beyond the peaks are not drawn and stay background.
  const int columns = std::min<int>(width_, static_cast<int>(peaks.size()));
  for (int x = 0; x < columns; ++x) {
    const PeakColumn& e = peaks[static_cast<size_t>(x)];
    QRgb colour = colours::kDefault.rgb();
    for (const Region& region : regions) {
      if (region.Contains(x)) {
        colour = region.colour;
        break;
      }
    }
    // Peak values are pixel offsets with up as positive, so subtracting them from the centre line
    // puts maxima above it.
    VerticalLine(&image, x, y_left - e.min_left, y_left - e.max_left, colour);
    VerticalLine(&image, x, y_right - e.min_right, y_right - e.max_right, colour);
    // No mean dot at column 0, on the top row or below the image.
    if (x > 0) {
      for (const int y : {y_left - e.mean_left, y_right - e.mean_right}) {
        if (y > 0 && y < height_) SetPixel(&image, x, y, colour);
      }
    }
  }
  HorizontalLine(&image, y_left, colours::kCentreLine.rgb());
  HorizontalLine(&image, y_right, colours::kCentreLine.rgb());
  HorizontalLine(&image, height_ / 2, colours::kSeparator.rgb());
  // The marked picture starts as the bare waveform, so the cursor and selection can be drawn
  // before DrawMarkers runs.
  pictures_[kMarked] = image;
}

void CanvasRenderer::SetBeatGrid(std::vector<double> beats, std::vector<double> downbeats) {
  grid_beats_ = std::move(beats);
  grid_downbeats_ = std::move(downbeats);
}

void CanvasRenderer::DrawBeatGrid(const EditorView& view, QImage* image) const {
  // With fewer than two beats no spacing can be measured, and a view span of zero would divide by
  // zero.
  if (grid_beats_.size() < 2 || view.view_span <= 0) return;
  // Ticks closer than this run together into a bar that hides the waveform: then only the
  // downbeats are drawn, and when even they crowd, nothing.
  constexpr double kMinimumSpacing = 4;
  // Mean beat length from first to last; 101 beats from 10 s to 60 s give 0.5 s. On 1000 pixels
  // over a 100 s view that is 5 px per beat, so every beat is drawn; over 200 s it is 2.5 px, so
  // only downbeats, spaced four beats (10 px) apart, are drawn.
  const double beat_seconds =
      (grid_beats_.back() - grid_beats_.front()) / static_cast<double>(grid_beats_.size() - 1);
  const double pixels_per_second = view.CanvasWidth() / static_cast<double>(view.view_span);
  const bool every_beat = beat_seconds * pixels_per_second >= kMinimumSpacing;
  const bool bars = 4 * beat_seconds * pixels_per_second >= kMinimumSpacing;
  if (!bars) return;
  const int middle = height_ / 2;
  const double view_end = view.view_start + static_cast<double>(view.view_span);
  // Both vectors ascend, so this iterator only moves forward and the whole grid takes one pass.
  auto downbeat = grid_downbeats_.begin();
  for (const double beat : grid_beats_) {
    if (beat < view.view_start || beat > view_end) continue;
    while (downbeat != grid_downbeats_.end() && *downbeat < beat - 1e-6) ++downbeat;
    // The 1e-6 s tolerance matches a downbeat to its beat despite floating-point rounding.
    const bool is_downbeat = downbeat != grid_downbeats_.end() && *downbeat <= beat + 1e-6;
    if (!is_downbeat && !every_beat) continue;
    // Downbeat ticks reach 10 px on each side of the separator, other beats 4 px.
    const int reach = is_downbeat ? 10 : 4;
    VerticalLine(image, view.TimeToPixel(static_cast<float>(beat)), middle - reach, middle + reach,
                 (is_downbeat ? colours::kGridDownbeat : colours::kGridBeat).rgb());
  }
}

void CanvasRenderer::DrawMarkers(const EditorView& view, const SongRecord& r, bool fade_in,
                                 bool fade_out) {
  // Starts from a copy of the bare picture, so markers drawn before are gone.
  QImage image = pictures_[kBare];
  DrawBeatGrid(view, &image);
  const std::vector<DrawnMarker> markers = MarkersToDraw(r, height_);
  const QRgb line = colours::kMarkerLine.rgb();
  for (const DrawnMarker& m : markers) {
    const int x = view.TimeToPixel(m.position);
    // Dashes of three pixels repeating every six rows.
    for (int y = 0; y <= height_; y += 6) VerticalLine(&image, x, y, y + 2, line);
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (!markers.empty()) {
    painter.setPen(colours::kFadeLine);
    // The fade-in line rises from the bottom at the intro start minus its prefix to the top at the
    // intro end.
    if (fade_in && r.introstart > 0 && r.introend > 0) {
      painter.drawLine(view.TimeToPixel(r.introstart - r.introprefix), height_,
                       view.TimeToPixel(r.introend), 0);
    }
    // The fade-out line falls from the top at the break start to the bottom at the break end plus
    // its continuation.
    if (fade_out && r.breakstart > 0 && r.breakend > 0) {
      painter.drawLine(view.TimeToPixel(r.breakstart), 0,
                       view.TimeToPixel(r.breakend + r.breakcontinue), height_);
    }
  }
  painter.setFont(label_font_);
  const QFontMetrics metrics(label_font_);
  painter.setPen(colours::kLabelText);
  for (const DrawnMarker& m : markers) {
    if (!m.labelled) continue;
    // The spaces pad the label's background box on both sides.
    const QString text = QLatin1Char(' ') + MarkerLabel(m.name) + QStringLiteral("  ");
    const int x = view.TimeToPixel(m.position);
    // Bottom labels sit 14 px above the bottom edge and top labels at the top; MarkersToDraw's
    // offset stacks both kinds away from their edge.
    const int top = m.at_bottom ? height_ - 14 - m.label_offset : m.label_offset;
    painter.fillRect(QRect(x, top, metrics.horizontalAdvance(text), metrics.height()),
                     colours::kLabelBackground);
    painter.drawText(x, top + metrics.ascent(), text);
  }
  // Painting is finished before the image is copied into the marked picture.
  painter.end();
  pictures_[kMarked] = image;
}

void CanvasRenderer::DrawCursor(const EditorView& view) {
  QImage image = pictures_[kMarked];
  // A dotted line on every third row; a cursor pixel off the canvas draws nothing.
  for (int y = 0; y <= height_; y += 3) {
    SetPixel(&image, view.cursor_pixel, y, colours::kCursor.rgb());
  }
  pictures_[kWithCursor] = image;
}

void CanvasRenderer::XorBox(QImage* image, int x, int width) const {
  QPainter painter(image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // XOR with the selection colour inverts what lies beneath, so the waveform stays visible inside
  // the box.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(QRect(x, 0, width, height_), colours::kSelection);
}

void CanvasRenderer::DrawSelection(const EditorView& view) {
  QImage image = pictures_[kMarked];
  // The cursor pixel is the selection's start once the view was re-read; a drag leftwards leaves
  // it at the anchor, so the box is placed by the selection itself.
  XorBox(&image, view.TimeToPixel(view.selection_start), view.SelectionPixels());
  pictures_[kWithSelection] = image;
}

void CanvasRenderer::DrawDrag(const EditorView& view, int anchor, int x) {
  // A drag back onto its anchor has no width, so the cursor picture is drawn instead of a box.
  if (x == anchor) {
    DrawCursor(view);
    return;
  }
  QImage image = pictures_[kMarked];
  // The smaller end and the absolute distance give the same box for a drag in either direction.
  XorBox(&image, std::min(anchor, x), std::abs(x - anchor));
  pictures_[kWithSelection] = image;
}

void CanvasRenderer::DrawSelectionOverAll() {
  QImage image = pictures_[kMarked];
  XorBox(&image, 0, width_);
  pictures_[kWithSelection] = image;
}

}  // namespace tw
