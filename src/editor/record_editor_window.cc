/*
 * Edits one song's database record in its own window: text fields with suggestion lists, intro and
 * break element flags, and a waveform on which markers are placed, selected and previewed. Open
 * builds the window, fills it and starts a WaveformLoader, which Tick polls. When the first
 * samples arrive, the view is opened and the window is shown. The canvas, zoom and marker handlers
 * do nothing until then. Marker edits, suggestions and saving all work on song_.record, and ReRead
 * redraws the waveform and markers from it after a change. Four timers drive loading, preview
 * playback, analysis polling and settling after a resize, and the opener stays disabled while the
 * window lives.
 */
#include "editor/record_editor_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "app/core/app_context.h"
#include "data/marker_text.h"
#include "editor/beat_sync_window.h"
#include "editor/core/marker_editing.h"
#include "editor/core/record_validation.h"
#include "editor/core/suggested_markers.h"
#include "editor/core/suggestion_status.h"
#include "editor/core/tempo_derivation.h"
#include "editor/field_suggestion_lists.h"
#include "editor/waveform/song_samples.h"
#include "editor/waveform_canvas.h"

namespace tw::editor {

namespace {

// Indices into fields_ and field_captions_. The fields_ array built in this order is handed to
// FieldSuggestionLists, which reads it in EditorField order.
enum FieldIndex { kArtist, kTitle, kLabel, kCatno, kCountry, kYear, kGenre, kBpm, kSleeve };
constexpr std::array<const char*, 9> kFieldCaptions = {
    "Artist", "Title", "Label", "Cat.no.", "Country", "Year", "Genre", "BPM", "Sleeve"};
constexpr std::array<const char*, 5> kIntroFlagCaptions = {"Fade in", "Bass", "Melody", "Vocal",
                                                           "Beat"};
constexpr std::array<const char*, 5> kBreakFlagCaptions = {"Fade out", "Bass", "Melody", "Vocal",
                                                           "Beat"};
// Left edges of the five flag columns, shared by the intro row and the break row.
constexpr std::array<int, 5> kFlagX = {90, 190, 270, 360, 440};
constexpr std::array<const char*, 4> kZoomTooltips = {"Zoom to selection", "Zoom in", "Zoom out",
                                                      "Zoom full"};
constexpr std::array<const char*, 4> kZoomTexts = {"[ ]", "+", "-", "[-]"};

// The preview tick; the resize check. Their periods are the view's.
constexpr int kPreviewTickMs = 50;
constexpr int kResizeCheckMs = 200;
constexpr int kSuggestTickMs = 100;
// How often the waveform is redrawn while the rest of the song decodes.
constexpr int kLoadTickMs = 40;

// Window size limits, also used to clamp the size taken over from the opener.
constexpr int kMinWidth = 550, kMinHeight = 345, kMaxHeight = 700;

const char kSleevePattern[] = "Imagefiles (*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp";

// A flag's bit in the record, in caption order (Fade, Bass, Melody, Vocal, Beat).
std::array<int*, 5> IntroFlags(SongRecord& r) {
  return {&r.introfade, &r.introbass, &r.intromelody, &r.introvocal, &r.introbeats};
}
std::array<int*, 5> BreakFlags(SongRecord& r) {
  return {&r.breakfade, &r.breakbass, &r.breakmelody, &r.breakvocal, &r.breakbeats};
}

// The picture of a sleeve, by its lower-cased extension; "jpeg" and anything else load nothing.
QImage LoadSleeve(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  // Only the jpg, png and bmp extensions select a format; any other extension leaves the image
  // null.
  const char* format = ext == "jpg" ? "JPG" : ext == "png" ? "PNG" : ext == "bmp" ? "BMP" : nullptr;
  QImage image;
  if (format != nullptr) image.load(path, format);
  return image;
}

// Moves the preview to the end of the skip region, on the mixing thread.
void OnPreviewSkip(const engine::SyncEvent& e) {
  // e.user holds the skip end's frame count, set when PreviewPlay registers the sync.
  e.engine->SetPosition(e.channel, engine::Frames(e.user));
}

}  // namespace

// The window is created hidden and is shown by Tick once the waveform's first samples arrive. If
// loading fails, the window is deleted and nullptr is returned, so the caller must check the
// result.
RecordEditorWindow* RecordEditorWindow::Open(AppContext& context, QWidget* opener, Mode mode,
                                             const QString& path, const QString& tempo_text,
                                             SavedHandler on_saved) {
  auto* window = new RecordEditorWindow(context, opener, mode, path);
  window->on_saved_ = std::move(on_saved);
  // An empty tempo text makes LoadIntoEditor read the song from the database. So only Add mode
  // passes the tempo on, and only then is a new record made.
  if (!window->LoadIntoEditor(path, mode == Mode::kAdd ? tempo_text : QString())) {
    delete window;
    return nullptr;
  }
  // A song just added has no markers yet: its suggestion is on the way while the user looks.
  if (mode == Mode::kAdd) window->StartAnalysis(OnAnalysed::kApplyIfUnmarked);
  return window;
}

RecordEditorWindow::RecordEditorWindow(AppContext& context, QWidget* opener, Mode mode,
                                       const QString& path)
    // Not a child of the opener: disabling the opener would disable its child windows too.
    : QWidget(nullptr, Qt::Window), context_(context), opener_(opener), mode_(mode) {
  // close() deletes the window. The destructor then cancels the background jobs and re-enables the
  // opener.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString("Tunewright - Database - ") + (mode == Mode::kAdd ? "Add" : "Edit") +
                 " record [" + QFileInfo(path).fileName() + "]");
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumHeight(kMaxHeight);
  // The window is offset 40 px from the opener and takes its size within the limits. For example,
  // a 300 px tall opener gives a 345 px tall editor.
  if (opener_) {
    move(opener_->pos() + QPoint(40, 40));
    resize(std::max(opener_->width(), kMinWidth),
           std::clamp(opener_->height(), kMinHeight, kMaxHeight));
    opener_->setEnabled(false);
  } else {
    resize(800, 600);
  }
  // Layout places the widgets that Build creates, so Build must run first.
  Build();
  Layout();

  load_timer_.setInterval(kLoadTickMs);
  connect(&load_timer_, &QTimer::timeout, this, [this] { Tick(); });
  preview_timer_.setInterval(kPreviewTickMs);
  connect(&preview_timer_, &QTimer::timeout, this, [this] { PreviewTick(); });
  suggest_timer_.setInterval(kSuggestTickMs);
  connect(&suggest_timer_, &QTimer::timeout, this, [this] { SuggestTick(); });
  resize_timer_.setInterval(kResizeCheckMs);
  connect(&resize_timer_, &QTimer::timeout, this, [this] { ResizeTick(); });
  fields_[kArtist]->setFocus();
}

// The loader and analysis are cancelled before they are released, and the preview slot is freed if
// this window still holds it.
RecordEditorWindow::~RecordEditorWindow() {
  FreePreview();
  if (loader_) loader_->Cancel();
  if (analysis_) analysis_->Cancel();
  loader_.reset();
  analysis_.reset();
  if (opener_) opener_->setEnabled(true);
}

void RecordEditorWindow::UseIcons(const QIcon& play, const QIcon& stop, const QIcon& folder) {
  play_->setIcon(play);
  stop_->setIcon(stop);
  choose_sleeve_->setIcon(folder);
}

// Creates every widget and connects its handlers. The geometry is left to Layout.
void RecordEditorWindow::Build() {
  const QString family = context_.interface_font_family;
  QFont caption_font(family, 10);
  caption_font.setBold(true);

  beat_test_ = new QPushButton("Beat sync test", this);
  beat_test_->setObjectName("Beat sync test");
  connect(beat_test_, &QPushButton::clicked, this, [this] { BeatSyncTest(); });
  play_ = new QToolButton(this);
  play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  play_->setToolTip("Play");
  connect(play_, &QToolButton::clicked, this, [this] { PreviewPlay(); });
  stop_ = new QToolButton(this);
  stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  stop_->setToolTip("Stop");
  connect(stop_, &QToolButton::clicked, this, [this] { PreviewStop(); });
  save_ = new QPushButton("Save", this);
  save_->setObjectName("Save");
  connect(save_, &QPushButton::clicked, this, [this] { SaveRecord(); });
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Cancel");
  connect(cancel_, &QPushButton::clicked, this, [this] { CloseEditor(); });

  scroll_ = new QScrollArea(this);
  // The inner widget is sized by hand in Layout. The scroll area scrolls it when the window is
  // shorter than the content.
  inner_ = new QWidget;
  scroll_->setWidget(inner_);
  scroll_->setWidgetResizable(false);

  for (size_t i = 0; i < fields_.size(); ++i) {
    field_captions_[i] = new QLabel(kFieldCaptions[i], inner_);
    fields_[i] = new QLineEdit(inner_);
    fields_[i]->setObjectName(kFieldCaptions[i]);
  }
  // Only digits can be typed. ReadFields then turns an empty Year into 0.
  fields_[kYear]->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), fields_[kYear]));
  fields_[kSleeve]->setReadOnly(true);
  // setText emits textChanged again, but the filtered text passes the filter unchanged, so the
  // handler stops after one round.
  connect(fields_[kBpm], &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString filtered = FilterBpmText(text);
    if (filtered != text) fields_[kBpm]->setText(filtered);
  });
  // Made after the loop because it needs all nine fields to exist.
  suggestions_ = new FieldSuggestionLists(fields_, context_.databases.song_database, this);
  choose_sleeve_ = new QToolButton(inner_);
  choose_sleeve_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  choose_sleeve_->setToolTip("Choose folder");
  connect(choose_sleeve_, &QToolButton::clicked, this, [this] { ChooseSleeve(); });
  sleeve_picture_ = new QLabel(inner_);
  sleeve_picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  intro_caption_ = new QLabel("Intro:", inner_);
  break_caption_ = new QLabel("Break:", inner_);
  intro_caption_->setFont(caption_font);
  break_caption_->setFont(caption_font);
  for (size_t i = 0; i < intro_flags_.size(); ++i) {
    intro_flags_[i] = new QCheckBox(kIntroFlagCaptions[i], inner_);
    break_flags_[i] = new QCheckBox(kBreakFlagCaptions[i], inner_);
  }
  // The fade lines follow the fade boxes at once.
  connect(intro_flags_[0], &QCheckBox::clicked, this, [this] { RedrawMarkers(); });
  connect(break_flags_[0], &QCheckBox::clicked, this, [this] { RedrawMarkers(); });

  auto* frame = new QGroupBox("Marker", inner_);
  frame->setGeometry(5, 320, 150, 135);
  frame->setFont(caption_font);
  marker_list_ = new QComboBox(inner_);
  marker_list_->setObjectName("Marker");
  for (const char* caption : kMarkerCaptions) marker_list_->addItem(caption);
  marker_list_->setCurrentIndex(0);
  add_ = new QPushButton("Add", inner_);
  delete_ = new QPushButton("Delete", inner_);
  add_->setObjectName("Add");
  delete_->setObjectName("Delete");
  suggest_ = new QPushButton("Suggest", inner_);
  suggest_->setObjectName("Suggest");
  suggest_->setToolTip("Intro, break, their beats and elements from the song's analysis");
  connect(suggest_, &QPushButton::clicked, this, [this] { Suggest(); });
  suggestion_status_ = new QLabel(inner_);
  suggestion_status_->setObjectName("SuggestionStatus");
  suggestion_status_->setWordWrap(true);
  suggestion_status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(add_, &QPushButton::clicked, this, [this] { AddMarker(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteMarker(); });

  scale_caption_ = new QLabel("Waveform scale", inner_);
  scale_caption_->setFont(caption_font);
  scale_ = new QSlider(Qt::Horizontal, inner_);
  scale_->setRange(kMinWaveformScale, kMaxWaveformScale);
  scale_->setPageStep(8);
  connect(scale_, &QSlider::valueChanged, this, [this] { ScaleChanged(); });

  // Every handler ignores input until the view is open. The wheel zooms out when turned outwards
  // and in otherwise.
  canvas_ = new WaveformCanvas(inner_);
  // Space toggles the preview: stop when playing, else play.
  canvas_->SetHandlers({
      .left_down = [this](int x) { LeftDown(x); },
      .drag = [this](int x) { Drag(x); },
      .right_click = [this](int x) { RightClick(x); },
      .left_double_click = [this](int x) { DoubleClick(x, true); },
      .right_double_click = [this](int x) { DoubleClick(x, false); },
      .wheel =
          [this](bool outwards) { Zoom(outwards ? &EditorView::ZoomOut : &EditorView::ZoomIn); },
      .space = [this] { PreviewPlaying() ? PreviewStop() : PreviewPlay(); },
  });
  for (size_t i = 0; i < zoom_buttons_.size(); ++i) {
    zoom_buttons_[i] = new QToolButton(inner_);
    zoom_buttons_[i]->setText(kZoomTexts[i]);
    zoom_buttons_[i]->setToolTip(kZoomTooltips[i]);
  }
  connect(zoom_buttons_[0], &QToolButton::clicked, this, [this] { ZoomToSelection(); });
  connect(zoom_buttons_[1], &QToolButton::clicked, this, [this] { Zoom(&EditorView::ZoomIn); });
  connect(zoom_buttons_[2], &QToolButton::clicked, this, [this] { Zoom(&EditorView::ZoomOut); });
  connect(zoom_buttons_[3], &QToolButton::clicked, this, [this] { ZoomFull(); });

  cursor_caption_ = new QLabel("Cursor", inner_);
  cursor_caption_->setFont(caption_font);
  cursor_time_ = new QLabel("00:00.000", inner_);
  cursor_time_->setFont(QFont(family, 20));
  const std::array<const char*, 5> captions = {"Begin", "End", "Length", "Selection", "View"};
  for (size_t i = 0; i < captions.size(); ++i) {
    time_captions_[i] = new QLabel(captions[i], inner_);
    time_captions_[i]->setFont(caption_font);
  }
  // Six value labels: the selection's begin, end and length, then the view's begin, end and
  // length.
  for (QLabel*& value : time_values_) value = new QLabel("00:00.000", inner_);

  QFont label_font(family, 8);
  renderer_.SetLabelFont(label_font);
}

// The field columns scale with the width. h = w / 2 - 80, so an 800 px window gives h = 320, and
// the right column starts at h + 145 = 465.
void RecordEditorWindow::Layout() {
  const int w = width();
  const int h = w / 2 - 80;
  beat_test_->setGeometry(10, 10, 130, 30);
  play_->setGeometry(160, 10, 40, 30);
  stop_->setGeometry(205, 10, 40, 30);
  save_->setGeometry(w - 220, 10, 100, 30);
  cancel_->setGeometry(w - 110, 10, 100, 30);
  scroll_->setGeometry(0, 50, w, std::max(0, height() - 50));

  // Left column: Artist, Label, Country, Genre, BPM, Sleeve; right: Title, Cat.no., Year.
  struct Place {
    int field, x, y, width;
  };
  const Place places[] = {
      {kArtist, 80, 10, h - 10},     {kTitle, h + 145, 10, h - 15}, {kLabel, 80, 50, h - 10},
      {kCatno, h + 145, 50, h - 15}, {kCountry, 80, 90, h - 10},    {kYear, h + 145, 90, h - 15},
      {kGenre, 80, 130, h - 10},     {kBpm, 80, 170, h - 10},       {kSleeve, 80, 210, h - 10},
  };
  for (const Place& p : places) {
    // Fields never shrink below 10 px, even in the narrowest window.
    fields_[p.field]->setGeometry(p.x, p.y, std::max(10, p.width), 30);
    // Captions of the left column sit at x 10, and those of the right column 70 px left of their
    // field.
    const int label_x = p.x == 80 ? 10 : h + 75;
    field_captions_[p.field]->setGeometry(label_x, p.y + 5, 60, 30);
  }
  // The lists follow the fields, so this must come after the fields are placed.
  suggestions_->Layout();
  choose_sleeve_->setGeometry(h + 80, 210, 30, 30);
  sleeve_picture_->setGeometry(h + 145, 130, 100, 100);
  intro_caption_->setGeometry(10, 250, 70, 25);
  break_caption_->setGeometry(10, 280, 70, 25);
  for (size_t i = 0; i < kFlagX.size(); ++i) {
    intro_flags_[i]->setGeometry(kFlagX[i], 250, 90, 25);
    break_flags_[i]->setGeometry(kFlagX[i], 280, 90, 25);
  }
  marker_list_->setGeometry(10, 340, 140, 30);
  add_->setGeometry(10, 380, 60, 30);
  delete_->setGeometry(80, 380, 70, 30);
  suggest_->setGeometry(10, 415, 140, 30);
  scale_caption_->setGeometry(20, 465, 140, 20);
  scale_->setGeometry(20, 490, 140, 20);
  suggestion_status_->setGeometry(10, 520, 150, 60);

  const CanvasSize canvas = CanvasSizeFor(w, height());
  canvas_->setGeometry(170, 320, canvas.width, canvas.height);
  const int below = 320 + canvas.height + 15;
  for (size_t i = 0; i < zoom_buttons_.size(); ++i) {
    zoom_buttons_[i]->setGeometry(170 + 80 * static_cast<int>(i), below, 70, 30);
  }
  // The time table, right-aligned: a row caption column, then Begin, End, Length.
  const int inner_width = w - 22;
  const int column = 80;
  const int table_x = inner_width - 10 - 3 * column;
  for (int c = 0; c < 3; ++c)
    time_captions_[c]->setGeometry(table_x + c * column, below, column, 20);
  time_captions_[3]->setGeometry(table_x - 75, below + 22, 75, 20);
  time_captions_[4]->setGeometry(table_x - 75, below + 44, 75, 20);
  // i % 3 picks the column (begin, end, length). i / 3 picks the row: selection for 0 to 2, view
  // for 3 to 5.
  for (int i = 0; i < 6; ++i) {
    time_values_[i]->setGeometry(table_x + (i % 3) * column, below + 22 + (i / 3) * 22, column, 20);
  }
  cursor_caption_->setGeometry(table_x - 230, below, 140, 20);
  cursor_time_->setGeometry(table_x - 230, below + 20, 140, 40);
  // The height covers the controls above the canvas, the canvas itself and the 120 px rows below
  // it.
  inner_->resize(inner_width, 320 + canvas.height + 120);
}

// An empty tempo text means edit mode, where the song is read from the database and its file must
// exist. Any other text means a new song made with that tempo. The old preview, loader and samples
// are dropped first, and the view is closed until Tick opens it again.
bool RecordEditorWindow::LoadIntoEditor(const QString& path, const QString& tempo_text) {
  FreePreview();
  loader_.reset();
  samples_.reset();
  view_open_ = false;
  const bool edit = tempo_text.isEmpty();
  if (edit && !QFileInfo::exists(path)) {
    context_.dialogs.Message("Action not allowed", "File " + path + " does not exists",
                             DialogIcon::kError);
    return false;
  }
  const Preferences& prefs = context_.preferences;
  song_ = edit ? LoadEditorSong(context_.databases.song_database, path, prefs.Path_audiofiles,
                                prefs.Path_sleevesfiles)
               : NewEditorSong(path, tempo_text);
  // Decoding starts now and runs while the fields are filled.
  loader_ = std::make_unique<WaveformLoader>(path.toStdString());
  FillFields();
  if (edit) {
    // An edited song shows its stored tempo with two decimals. A new song shows the typed tempo
    // text as given.
    fields_[kBpm]->setText(BpmFieldText(song_.record.bpm));
  } else {
    fields_[kBpm]->setText(tempo_text);
  }
  // Tick polls the loader from here on.
  load_timer_.start();
  return true;
}

void RecordEditorWindow::FillFields() {
  const SongRecord& r = song_.record;
  // A new song's year comes from its tags; without one the field stays empty.
  const QString year = song_.from_database || r.year != 0 ? QString::number(r.year) : QString();
  const QString texts[] = {r.artist, r.title, r.label, r.catno, r.country, year, r.genre};
  // texts[] follows the FieldIndex order from kArtist (0) to kGenre (6).
  for (int i = kArtist; i <= kGenre; ++i) fields_[i]->setText(texts[i]);
  ShowFlags();
  fields_[kSleeve]->setText(song_.record.sleeve);
  ShowSleeve(song_.record.sleeve);
}

void RecordEditorWindow::ShowFlags() {
  // IntroFlags and BreakFlags need a mutable record, so the flags are read from a copy.
  SongRecord copy = song_.record;
  const auto intro = IntroFlags(copy);
  const auto brk = BreakFlags(copy);
  for (size_t i = 0; i < intro.size(); ++i) {
    intro_flags_[i]->setChecked(*intro[i] != 0);
    break_flags_[i]->setChecked(*brk[i] != 0);
  }
}

// Copies every field and checkbox into song_.record. The tempo is not among them: it is written by
// the marker edits and the suggestion.
void RecordEditorWindow::ReadFields() {
  SongRecord& r = song_.record;
  r.artist = fields_[kArtist]->text();
  r.title = fields_[kTitle]->text();
  r.label = fields_[kLabel]->text();
  r.catno = fields_[kCatno]->text();
  r.country = fields_[kCountry]->text();
  r.year = fields_[kYear]->text().toLongLong();
  r.genre = fields_[kGenre]->text();
  r.sleeve = fields_[kSleeve]->text();
  const auto intro = IntroFlags(r);
  const auto brk = BreakFlags(r);
  for (size_t i = 0; i < intro.size(); ++i) {
    *intro[i] = intro_flags_[i]->isChecked() ? 1 : 0;
    *brk[i] = break_flags_[i]->isChecked() ? 1 : 0;
  }
}

void RecordEditorWindow::ShowSleeve(const QString& path) {
  // An empty path, or a file that cannot be loaded, clears the picture.
  const QImage image = path.isEmpty() ? QImage() : LoadSleeve(path);
  sleeve_picture_->setPixmap(image.isNull()
                                 ? QPixmap()
                                 : QPixmap::fromImage(image.scaled(110, 110, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation)));
}

void RecordEditorWindow::ChooseSleeve() {
  const QString sleeves = context_.preferences.Path_sleevesfiles;
  // The requester opens at the current sleeve, or at the sleeves folder when none is set.
  const QString start = fields_[kSleeve]->text().isEmpty() ? sleeves : fields_[kSleeve]->text();
  const QString chosen =
      context_.dialogs.OpenFileRequester("Choose image file", start, kSleevePattern);
  if (chosen.isEmpty()) return;
  // The chosen path is rejected unless it contains the sleeves folder's path.
  if (!chosen.contains(sleeves)) {
    context_.dialogs.Message("File open error",
                             "Please choose a file from your sleeves path " + sleeves,
                             DialogIcon::kError);
    return;
  }
  const QImage image = LoadSleeve(chosen);
  if (image.isNull()) {
    // The field keeps what it held: a sleeve that cannot be shown would only be a blank.
    context_.dialogs.Message("File open error", chosen + " is not a picture that can be shown.",
                             DialogIcon::kError);
    return;
  }
  sleeve_picture_->setPixmap(
      QPixmap::fromImage(image.scaled(110, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  fields_[kSleeve]->setText(chosen);
}

// Runs every 40 ms while the song decodes, redrawing the growing waveform. A failed load reports
// the message and closes the editor. The timer stops once the state is no longer loading, after
// one last redraw.
void RecordEditorWindow::Tick() {
  if (!loader_) return;
  const WaveformLoadReport report = loader_->Report();
  if (report.state == WaveformLoadReport::State::kFailed) {
    load_timer_.stop();
    context_.dialogs.Message("Action not allowed", QString::fromStdString(report.message),
                             DialogIcon::kError);
    CloseEditor();
    return;
  }
  if (report.state != WaveformLoadReport::State::kLoading) load_timer_.stop();
  if (!report.samples) return;
  // Only the first samples open the view, size the renderer to the canvas and set the default
  // scale. Later ticks only redraw.
  const bool first = !view_open_;
  if (first) {
    samples_ = report.samples;
    view_.Open(samples_->Frames(), samples_->SampleRate(), canvas_->width(), canvas_->height());
    renderer_.Resize(canvas_->width(), canvas_->height());
    {
      // Blocked because valueChanged would call ReRead, which runs just below anyway.
      const QSignalBlocker block(scale_);
      scale_->setValue(view_.DefaultScale());
    }
    view_open_ = true;
  }
  ReRead();
  ShowTimes();
  if (first) show();
}

int RecordEditorWindow::Scale() const { return scale_->value(); }

EditorPosition RecordEditorWindow::Position() const {
  return {view_.cursor, view_.view_start, view_.view_end};
}

SaveFolders RecordEditorWindow::Folders() const {
  return {context_.preferences.Path_audiofiles, context_.preferences.Path_sleevesfiles};
}

// Recomputes peaks for the visible frames at the current scale, then redraws the waveform and the
// markers over it.
void RecordEditorWindow::ReRead() {
  if (!view_open_) return;
  peaks_ = samples_->ViewPeaks(view_.ViewFirstFrame(), view_.ViewFrames(), view_.FramesPerPixel(),
                               Scale());
  renderer_.DrawWaveform(view_, peaks_, song_.record);
  RedrawMarkers();
}

// Redraws the markers with the fade lines taken from the fade checkboxes as they are now, then
// adds the selection box or the cursor line.
void RecordEditorWindow::RedrawMarkers() {
  if (!view_open_) return;
  renderer_.DrawMarkers(view_, song_.record, intro_flags_[0]->isChecked(),
                        break_flags_[0]->isChecked());
  if (view_.HasSelection()) {
    renderer_.DrawSelection(view_);
  } else {
    renderer_.DrawCursor(view_);
  }
  ShowCursorOrSelection();
}

void RecordEditorWindow::ShowCursorOrSelection(const QRect& changed) {
  canvas_->Show(&renderer_.Image(view_.HasSelection() ? CanvasRenderer::kWithSelection
                                                      : CanvasRenderer::kWithCursor),
                changed);
}

void RecordEditorWindow::ShowTimes(bool cursor_too) {
  const ViewTimeTexts t = view_.TimeTexts();
  if (cursor_too) cursor_time_->setText(t.cursor);
  const QString values[] = {t.selection_begin, t.selection_end, t.selection_length,
                            t.view_begin,      t.view_end,      t.view_length};
  for (int i = 0; i < 6; ++i) time_values_[i]->setText(values[i]);
}

void RecordEditorWindow::SetTooltip(int x) {
  canvas_->setToolTip(MarkerText(view_.PixelToTime(x), 3));
}

// Without an earlier selection, only the columns between the old cursor and the new x are
// repainted. For example, old 100 and x 40 give a rect from 40 to 100, 61 px wide.
void RecordEditorWindow::LeftDown(int x) {
  if (!view_open_) return;
  SetTooltip(x);
  const int old_cursor = view_.cursor_pixel;
  const bool had_selection = view_.HasSelection();
  view_.PressAt(x);
  view_.DragTo(x);
  renderer_.DrawCursor(view_);
  if (had_selection) {
    ShowCursorOrSelection();
  } else {
    const int left = std::min(old_cursor, x), right = std::max(old_cursor, x);
    ShowCursorOrSelection(QRect(left, 0, right - left + 1, view_.CanvasHeight()));
  }
  ShowTimes();
}

void RecordEditorWindow::Drag(int x) {
  if (!view_open_) return;
  SetTooltip(x);
  const int anchor = view_.cursor_pixel;
  // The box edge that is not the anchor: the selection's left pixel when it starts before the
  // anchor, otherwise its right pixel. Without a selection it is the anchor itself.
  const int old_edge = view_.HasSelection() ? (view_.TimeToPixel(view_.selection_start) < anchor
                                                   ? view_.TimeToPixel(view_.selection_start)
                                                   : anchor + view_.SelectionPixels())
                                            : anchor;
  const bool cursor_changed = view_.DragTo(x);
  renderer_.DrawDrag(view_, anchor, x);
  // Only the columns between the old and the new box edge change.
  const int left = std::min({old_edge, x, anchor}), right = std::max({old_edge, x, anchor});
  ShowCursorOrSelection(QRect(left, 0, right - left + 1, view_.CanvasHeight()));
  ShowTimes(cursor_changed);
}

// Sets the selection, with its length as end minus start, and puts the cursor at its start before
// redrawing.
void RecordEditorWindow::ApplySelection(double start, double end) {
  view_.selection_start = static_cast<float>(start);
  view_.selection_end = static_cast<float>(end);
  view_.selection_length = static_cast<float>(end - start);
  view_.cursor = static_cast<float>(start);
  view_.cursor_pixel = view_.TimeToPixel(view_.cursor);
  if (view_.HasSelection()) {
    renderer_.DrawSelection(view_);
  } else {
    renderer_.DrawCursor(view_);
  }
  ShowCursorOrSelection();
  ShowTimes();
}

// The intro loop is tried first. A right-click that selects a loop then asks for that loop's
// repeat count, which goes straight into the record.
void RecordEditorWindow::RightClick(int x) {
  if (!view_open_) return;
  SetTooltip(x);
  const SongRecord& r = song_.record;
  if (auto s = SelectRegion(r.introloopstart, r.introloopend, Position())) {
    ApplySelection(s->start, s->end);
    AskLoopRepeat(Section::kIntro, song_.record, context_.dialogs);
  } else if (auto b = SelectRegion(r.breakloopstart, r.breakloopend, Position())) {
    ApplySelection(b->start, b->end);
    AskLoopRepeat(Section::kBreak, song_.record, context_.dialogs);
  }
}

// A right double-click first moves the cursor to x, so the selection reaches from there to the
// nearest marker on the right. A left double-click selects leftwards from the current cursor.
void RecordEditorWindow::DoubleClick(int x, bool leftwards) {
  if (!view_open_) return;
  SetTooltip(x);
  if (!leftwards) {
    view_.PressAt(x);
    view_.DragTo(x);
    renderer_.DrawCursor(view_);
    ShowCursorOrSelection();
    ShowTimes();
  }
  if (auto s = SelectToNearestMarker(song_.record, Position(), leftwards)) {
    ApplySelection(s->start, s->end);
  }
}

// step is a view member such as ZoomIn. It returns whether the view changed, and only then are the
// peaks recomputed. HaltPreview stops playback without returning the cursor, and the focus goes to
// the canvas so Space keeps working.
void RecordEditorWindow::Zoom(bool (EditorView::*step)()) {
  if (!view_open_) return;
  HaltPreview();
  if ((view_.*step)()) ReRead();
  ShowTimes();
  canvas_->setFocus();
}

void RecordEditorWindow::ZoomFull() {
  if (!view_open_) return;
  HaltPreview();
  view_.ZoomFull();
  ReRead();
  ShowTimes();
  canvas_->setFocus();
}

void RecordEditorWindow::ZoomToSelection() {
  if (!view_open_) return;
  HaltPreview();
  // The selection is drawn over the whole new view only when the zoom took place.
  if (view_.ZoomToSelection()) {
    ReRead();
    renderer_.DrawSelectionOverAll();
    ShowCursorOrSelection();
  }
  ShowTimes();
  canvas_->setFocus();
}

void RecordEditorWindow::ScaleChanged() { ReRead(); }

// Layout follows every resize at once, but the costly canvas rebuild waits until ResizeTick sees
// the size settle.
void RecordEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
  if (!resize_timer_.isActive()) {
    settled_size_ = size();
    resize_timer_.start();
  }
}

// The view is rebuilt only once the size has stayed the same for a whole 200 ms period. A size
// still changing just restarts the wait.
void RecordEditorWindow::ResizeTick() {
  if (size() != settled_size_) {
    settled_size_ = size();
    return;
  }
  resize_timer_.stop();
  RefreshView();
}

void RecordEditorWindow::RefreshView() {
  if (!view_open_) return;
  // A canvas whose size did not change keeps its view and peaks.
  if (canvas_->width() == view_.CanvasWidth() && canvas_->height() == view_.CanvasHeight()) return;
  view_.Resize(canvas_->width(), canvas_->height());
  renderer_.Resize(canvas_->width(), canvas_->height());
  {
    const QSignalBlocker block(scale_);
    scale_->setValue(view_.DefaultScale());
  }
  ReRead();
  ShowTimes();
}

// PlaceMarker works from the cursor, the typed BPM text and the song's length, and may ask
// questions through the dialogs. It can also rewrite the BPM field, for example after deriving a
// tempo.
void RecordEditorWindow::AddMarker() {
  if (!view_open_) return;
  const std::optional<Marker> marker = MarkerFromCaption(marker_list_->currentText());
  if (!marker) return;
  const EditOutcome outcome = PlaceMarker(*marker, view_.cursor, fields_[kBpm]->text(),
                                          view_.SongSeconds(), song_.record, context_.dialogs);
  if (outcome.bpm_field) fields_[kBpm]->setText(*outcome.bpm_field);
  if (outcome.changed) ReRead();
}

void RecordEditorWindow::DeleteMarker() {
  const std::optional<Marker> marker = MarkerFromCaption(marker_list_->currentText());
  if (!marker) return;
  const EditOutcome outcome = editor::DeleteMarker(*marker, song_.record);
  if (outcome.bpm_field) fields_[kBpm]->setText(*outcome.bpm_field);
  if (outcome.changed) ReRead();
}

void RecordEditorWindow::Suggest() {
  if (!view_open_) return;
  // The question is asked only when markers that could be lost exist. Any answer other than Yes
  // leaves the record as it is.
  if (HasSectionMarkers(song_.record) &&
      context_.dialogs.Message("Warning",
                               "Do you want to replace the intro and break markers with the "
                               "suggested ones?",
                               DialogIcon::kWarning, DialogButtons::kYesNo) != DialogAnswer::kYes) {
    return;
  }
  // A finished analysis is reused instead of analysing the song again.
  if (analysed_) {
    ApplySuggestion();
    return;
  }
  StartAnalysis(OnAnalysed::kApply);
}

void RecordEditorWindow::StartAnalysis(OnAnalysed then) {
  // The new intent is stored even when a job is already running. A Suggest click during an
  // Add-mode analysis therefore turns kApplyIfUnmarked into kApply.
  on_analysed_ = then;
  suggestion_status_->setText("Analysing...");
  // One already under way (a song just added) fills the markers when it is done.
  if (analysis_) return;
  analysis_ = std::make_unique<analysis::AnalysisJob>(
      QFile::encodeName(song_.record.filename).toStdString());
  suggest_timer_.start();
}

// Polled every 100 ms until the job ends and the view is open.
void RecordEditorWindow::SuggestTick() {
  // The markers can only be shown once the view is open.
  if (!analysis_ || analysis_->Running() || !view_open_) return;
  suggest_timer_.stop();
  analysis::SongAnalysis result = analysis_->Result();
  // The job is released here, so a later StartAnalysis creates a new one.
  analysis_.reset();
  suggestion_status_->setText(SuggestionStatusText(result));
  // After an error, analysed_ and the beat grid keep whatever they held before.
  if (!result.error.empty()) return;
  renderer_.SetBeatGrid(result.beats, result.downbeats);
  analysed_ = std::move(result);
  // kApplyIfUnmarked re-checks the record now, so markers the user set while the analysis ran are
  // kept.
  const bool apply =
      on_analysed_ == OnAnalysed::kApply ||
      (on_analysed_ == OnAnalysed::kApplyIfUnmarked && !HasSectionMarkers(song_.record));
  if (apply) {
    ApplySuggestion();
  } else {
    RedrawMarkers();
  }
}

void RecordEditorWindow::ApplySuggestion() {
  // The typed texts and checkbox states go into the record first, so the values that
  // ApplySuggestedMarkers leaves alone are the user's current input. ShowFlags then puts the
  // suggested flags into the boxes.
  ReadFields();
  ApplySuggestedMarkers(*analysed_, song_.record);
  fields_[kBpm]->setText(BpmFieldText(song_.record.bpm));
  ShowFlags();
  ReRead();
}

void RecordEditorWindow::BeatSyncTest() {
  // A non-empty result from ValidateRecord means the record failed validation, and the test does
  // not open.
  if (!ValidateRecord(song_.record, context_.dialogs).isEmpty()) {
    // Validation may have adjusted markers.
    ReRead();
    return;
  }
  PreviewStop();
  // The test reads the record as it stands; nothing of it is saved or changed.
  auto* window = new BeatSyncWindow(
      context_, this,
      {song_.record, fields_[kArtist]->text(), fields_[kTitle]->text(), windowTitle()});
  // While this is set, closeEvent refuses to close the editor.
  beat_test_window_ = window;
  window->show();
}

void RecordEditorWindow::SaveRecord() {
  ReadFields();
  // The save mode comes from the window title, which holds "Add" or "Edit".
  const SaveResult result = editor::SaveRecord(song_, SaveModeForTitle(windowTitle()), Folders(),
                                               context_.databases.song_database,
                                               context_.databases.file_catalogue, context_.dialogs);
  // Validation failed: the window stays open and the markers are redrawn.
  if (result == SaveResult::kInvalid) {
    // Validation may have adjusted markers.
    ReRead();
    return;
  }
  PreviewStop();
  resize_timer_.stop();
  // The callback gets the result and the song before the window closes and deletes itself.
  if (on_saved_) on_saved_(result, song_);
  close();
}

void RecordEditorWindow::CloseEditor() {
  PreviewStop();
  resize_timer_.stop();
  load_timer_.stop();
  close();
}

// Stops and frees the preview, cancels the loader and re-enables the opener.
void RecordEditorWindow::closeEvent(QCloseEvent* event) {
  // Not while the beat sync test opened from here is open.
  if (beat_test_window_) {
    event->ignore();
    return;
  }
  PreviewStop();
  FreePreview();
  if (loader_) loader_->Cancel();
  if (opener_) opener_->setEnabled(true);
  event->accept();
}

bool RecordEditorWindow::PreviewPlaying() const {
  // A stream that is not playing, including one that reached its end, counts as not playing.
  return preview_ && context_.audio.engine().State(preview_) == engine::PlayState::kPlaying;
}

// Acts as a toggle: a preview already playing is stopped instead.
void RecordEditorWindow::PreviewPlay() {
  if (!view_open_) return;
  if (PreviewPlaying()) {
    PreviewStop();
    return;
  }
  engine::Engine& engine = context_.audio.engine();
  if (!preview_) {
    // The program's one preview slot: a preview another window left playing stops here.
    preview_ = context_.preview.Open(song_.record.filename);
    if (!preview_) return;
  }
  const SongRecord& r = song_.record;
  // Only when both skip markers are set: a permanent sync at skipstart calls OnPreviewSkip, which
  // jumps to skipend.
  if (r.skipstart > 0 && r.skipend > 0) {
    skip_sync_ =
        engine.SetPositionSync(preview_, engine::ToFrames(engine::Bytes(view_.Bytes(r.skipstart))),
                               engine::SyncMode::kPermanent, &OnPreviewSkip,
                               engine::ToFrames(engine::Bytes(view_.Bytes(r.skipend))).value);
  }
  // Playback starts at the cursor.
  engine.SetPosition(preview_, engine::Bytes(view_.Bytes(view_.cursor)));
  engine.Play(preview_, false);
  preview_timer_.start();
}

// Stops the preview once the stream stops or reaches the view's preview end. Otherwise it moves
// the cursor time and the play line along.
void RecordEditorWindow::PreviewTick() {
  if (!PreviewPlaying()) {
    PreviewStop();
    return;
  }
  const int64_t played = context_.audio.engine().PositionBytes(preview_).value;
  if (played >= view_.PreviewEndBytes()) {
    PreviewStop();
    return;
  }
  view_.FollowPlayback(played);
  cursor_time_->setText(MarkerText(view_.cursor, 3));
  canvas_->SetPlayLine(view_.PlayLinePixel(played));
}

// The cursor is returned, and the time shown again, only when something was actually playing.
void RecordEditorWindow::PreviewStop() {
  if (!HaltPreview()) return;
  view_.ReturnCursorAfterPreview();
  cursor_time_->setText(MarkerText(view_.cursor, 3));
  ShowCursorOrSelection();
}

// Stops the stream and removes the skip sync and the play line, but keeps the stream open for the
// next play. Returns whether anything was playing.
bool RecordEditorWindow::HaltPreview() {
  preview_timer_.stop();
  if (!preview_) return false;
  engine::Engine& engine = context_.audio.engine();
  // A stream that reached its end by itself has stopped but still shows its play line.
  const bool was_playing =
      engine.State(preview_) == engine::PlayState::kPlaying || canvas_->PlayLine() >= 0;
  engine.Stop(preview_);
  if (skip_sync_) engine.RemoveSync(skip_sync_);
  skip_sync_ = {};
  canvas_->SetPlayLine(-1);
  return was_playing;
}

// Gives up this window's stream. Afterwards PreviewPlay must open the slot again.
void RecordEditorWindow::FreePreview() {
  if (!preview_) return;
  engine::Engine& engine = context_.audio.engine();
  if (skip_sync_) engine.RemoveSync(skip_sync_);
  skip_sync_ = {};
  // Unless another window's preview has taken the slot since.
  if (context_.preview.stream() == preview_) context_.preview.Stop();
  preview_ = {};
  preview_timer_.stop();
}

}  // namespace tw::editor
