#ifndef TUNEWRIGHT_EDITOR_RECORD_EDITOR_WINDOW_H_
#define TUNEWRIGHT_EDITOR_RECORD_EDITOR_WINDOW_H_

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "analysis/analysis_job.h"
#include "editor/core/editor_song.h"
#include "editor/core/marker_editing.h"
#include "editor/core/record_saving.h"
#include "editor/waveform/canvas_renderer.h"
#include "editor/waveform/compute_peaks.h"
#include "editor/waveform/editor_view.h"
#include "editor/waveform/waveform_loader.h"
#include "engine/engine_types.h"

class QCheckBox;
class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;

namespace tw {
struct AppContext;
class SongSamples;
}  // namespace tw

namespace tw::editor {

class FieldSuggestionLists;
class WaveformCanvas;

// The record editor: one song's fields, flags, sleeve and markers over its waveform. Created
// invisible beside its opener, which it disables until it closes; shown once the
// song's length is known and the first waveform is drawn. The rules live in the cores
// (EditorView, CanvasRenderer, marker_editing, record_saving); this window shows and forwards.
//
// The waveform is decoded by a WaveformLoader while the window builds; Tick() takes what it
// has decoded (the load timer calls it; tests call Loader()->Wait() and then Tick()).
class RecordEditorWindow : public QWidget {
 public:
  enum class Mode { kAdd, kEdit };
  // Called after a save that wrote the record (not after a refused one), before the window
  // closes: the opener's list follows it.
  using SavedHandler = std::function<void(SaveResult, const EditorSong&)>;

  // Opens the editor on the file at `path` (absolute). Add: `tempo_text` is the detected
  // tempo. Edit: the record is read from `music`. Returns null when the window closed at once
  // (the file has vanished: the message is shown and the opener enabled again).
  static RecordEditorWindow* Open(AppContext& context, QWidget* opener, Mode mode,
                                  const QString& path, const QString& tempo_text = QString(),
                                  SavedHandler on_saved = nullptr);
  ~RecordEditorWindow() override;

  // Takes the loader's progress: the first call with the song's length opens the view, draws
  // and shows the window; a failure shows its message and closes the editor.
  void Tick();
  WaveformLoader* Loader() { return loader_.get(); }

  // "Save" and "Cancel".
  void SaveRecord();
  void CloseEditor();

  // The program's own glyphs for Play, Stop and the sleeve chooser, in the variant for the
  // opener's theme; until then the style's standard icons stand in.
  void UseIcons(const QIcon& play, const QIcon& stop, const QIcon& folder);

  const EditorSong& Song() const { return song_; }
  const EditorView& View() const { return view_; }
  const CanvasRenderer& Renderer() const { return renderer_; }
  WaveformCanvas* Canvas() const { return canvas_; }
  FieldSuggestionLists* Suggestions() const { return suggestions_; }
  bool PreviewPlaying() const;
  // The 200 ms resize check and the preview's 50 ms display step, as their timers run them.
  void ResizeTick();
  void PreviewTick();

  // "Suggest": the song's analysis runs on a worker (at once when a song is added); its
  // timer takes the result with SuggestTick (tests call Analysis()->Wait(), then SuggestTick).
  analysis::AnalysisJob* Analysis() { return analysis_.get(); }
  void SuggestTick();
  // The beat sync test window opened from here, while it is open.
  QWidget* BeatTestWindow() const { return beat_test_window_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  RecordEditorWindow(AppContext& context, QWidget* opener, Mode mode, const QString& path);
  bool LoadIntoEditor(const QString& path, const QString& tempo_text);

  void Build();
  void Layout();
  void FillFields();
  void ReadFields();
  void ChooseSleeve();
  void ShowSleeve(const QString& path);

  // The canvas: re-reads the view's peaks and redraws every picture.
  void ReRead();
  void RedrawMarkers();
  void ShowCursorOrSelection(const QRect& changed = QRect());
  void ShowTimes(bool cursor_too = true);
  void SetTooltip(int x);
  void ApplySelection(double start, double end);

  void LeftDown(int x);
  void Drag(int x);
  void RightClick(int x);
  void DoubleClick(int x, bool leftwards);
  void Zoom(bool (EditorView::*step)());
  void ZoomFull();
  void ZoomToSelection();
  void ScaleChanged();
  void RefreshView();

  void AddMarker();
  void DeleteMarker();

  // What a finished analysis does: only show its grid and confidence, fill the markers, or
  // fill them unless the user has begun to set markers meanwhile (a song just added).
  enum class OnAnalysed { kShow, kApply, kApplyIfUnmarked };
  void Suggest();
  void StartAnalysis(OnAnalysed then);
  void ApplySuggestion();
  void ShowFlags();
  void BeatSyncTest();

  void PreviewPlay();
  void PreviewStop();
  // Stops the stream, its skip sync and the tick, leaving the cursor where playback put it
  // (the zooms); true when it was playing.
  bool HaltPreview();
  void FreePreview();

  int Scale() const;
  EditorPosition Position() const;
  SaveFolders Folders() const;

  AppContext& context_;
  QPointer<QWidget> opener_;
  Mode mode_;
  SavedHandler on_saved_;

  EditorSong song_;
  EditorView view_;
  CanvasRenderer renderer_;
  std::vector<PeakColumn> peaks_;
  std::unique_ptr<WaveformLoader> loader_;
  std::shared_ptr<const SongSamples> samples_;
  bool view_open_ = false;
  QTimer load_timer_;

  engine::Channel preview_;  // the stream this window opened in the program's preview slot
  engine::Sync skip_sync_;
  QTimer preview_timer_;

  QTimer resize_timer_;
  QSize settled_size_;

  std::unique_ptr<analysis::AnalysisJob> analysis_;
  std::optional<analysis::SongAnalysis> analysed_;
  OnAnalysed on_analysed_ = OnAnalysed::kShow;
  QTimer suggest_timer_;

  QPointer<QWidget> beat_test_window_;
  QPushButton* beat_test_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* stop_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* inner_ = nullptr;
  // Artist, Title, Label, Cat.no., Country, Year, Genre, BPM, Sleeve and their captions.
  std::array<QLineEdit*, 9> fields_{};
  std::array<QLabel*, 9> field_captions_{};
  FieldSuggestionLists* suggestions_ = nullptr;
  QToolButton* choose_sleeve_ = nullptr;
  QLabel* sleeve_picture_ = nullptr;
  QLabel* intro_caption_ = nullptr;
  QLabel* break_caption_ = nullptr;
  std::array<QCheckBox*, 5> intro_flags_{};
  std::array<QCheckBox*, 5> break_flags_{};
  QLabel* marker_frame_ = nullptr;
  QComboBox* marker_list_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* suggest_ = nullptr;
  QLabel* suggestion_status_ = nullptr;
  QLabel* scale_caption_ = nullptr;
  QSlider* scale_ = nullptr;
  WaveformCanvas* canvas_ = nullptr;
  std::array<QToolButton*, 4> zoom_buttons_{};
  QLabel* cursor_caption_ = nullptr;
  QLabel* cursor_time_ = nullptr;
  // Captions "Begin", "End", "Length", "Selection", "View" and the six values (selection row
  // first).
  std::array<QLabel*, 5> time_captions_{};
  std::array<QLabel*, 6> time_values_{};
};

}  // namespace tw::editor

#endif  // TUNEWRIGHT_EDITOR_RECORD_EDITOR_WINDOW_H_
