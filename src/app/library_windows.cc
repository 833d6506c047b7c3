#include "app/library_windows.h"

#include <QPointer>
#include <QWidget>

#include "app/core/app_context.h"
#include "app/icons.h"
#include "editor/record_editor_window.h"
#include "library/database_browser.h"

namespace tw {

QWidget* OpenDatabaseWindow(AppContext& context, QWidget* opener, bool dark_background,
                            TransportHooks transport) {
  const bool resume =
      context.audio.started() &&
      context.audio.engine().State(context.audio.main_mixer()) == engine::PlayState::kPlaying;
  if (resume && transport.pause) transport.pause();
  DatabaseBrowser::Services services{
      context.databases,
      context.dialogs,
      context.paths,
      context.preferences.Path_audiofiles,
      context.preview,
      context.playlist,
      context.interface_font_family,
      MakeIcon(IconId::kPlay, dark_background),
      MakeIcon(IconId::kStop, dark_background),
      [&context, dark_background](QWidget* window, const RecordEditorRequest& request) {
        OpenRecordEditor(context, window, dark_background, request);
      },
      resume ? transport.play : std::function<void()>()};
  return DatabaseBrowser::Open(std::move(services), opener);
}

void OpenRecordEditor(AppContext& context, QWidget* opener, bool dark_background,
                      const RecordEditorRequest& request) {
  const editor::RecordEditorWindow::Mode mode = request.mode == RecordEditorRequest::Mode::kAdd
                                                    ? editor::RecordEditorWindow::Mode::kAdd
                                                    : editor::RecordEditorWindow::Mode::kEdit;
  // The browser's list follows a save (a guarded pointer: the browser may close first).
  const QPointer<DatabaseBrowser> browser = dynamic_cast<DatabaseBrowser*>(opener);
  editor::RecordEditorWindow* editor = editor::RecordEditorWindow::Open(
      context, opener, mode, request.absolute_path, request.tempo,
      [browser](editor::SaveResult, const editor::EditorSong& song) {
        if (browser) browser->ShowSavedSong(song.record.id);
      });
  if (editor) {
    editor->UseIcons(MakeIcon(IconId::kPlay, dark_background),
                     MakeIcon(IconId::kStop, dark_background),
                     MakeIcon(IconId::kFolder, dark_background));
  }
}

}  // namespace tw
