/*
 * Opens the database browser, the music library and the record editor over an opener window, and
 * wires them to the player's transport and to each other. Both library windows first pause a
 * playing mix. They receive the play hook only when they paused it, so only a mix that was playing
 * resumes. Each library window gets an editor opener bound to the context and theme. The editor's
 * save callback then updates whichever of the two windows opened it, if it is still open.
 */
#include "app/library_windows.h"

#include <QPointer>
#include <QWidget>

#include "app/core/app_context.h"
#include "app/icons.h"
#include "editor/record_editor_window.h"
#include "library/database_browser.h"
#include "library/music_library_window.h"

namespace tw {

namespace {

// Pauses a playing mix; true when it did, so that closing the window resumes it.
bool PauseForWindow(AppContext& context, const TransportHooks& transport) {
  // The engine state is read only once audio has started; a stopped or paused mix counts as not
  // playing.
  const bool playing =
      context.audio.started() &&
      context.audio.engine().State(context.audio.main_mixer()) == engine::PlayState::kPlaying;
  // The result reports whether the mix was playing even when no pause hook is set.
  if (playing && transport.pause) transport.pause();
  return playing;
}

// How a library window of this theme opens the record editor.
std::function<void(QWidget*, const RecordEditorRequest&)> EditorOpener(AppContext& context,
                                                                       bool dark_background) {
  // The context is captured by reference, so it must outlive every library window that can open
  // the editor.
  return [&context, dark_background](QWidget* window, const RecordEditorRequest& request) {
    OpenRecordEditor(context, window, dark_background, request);
  };
}

}  // namespace

QWidget* OpenDatabaseWindow(AppContext& context, QWidget* opener, bool dark_background,
                            TransportHooks transport) {
  // The play hook is passed on only when this call paused the mix; otherwise the window gets an
  // empty function.
  const bool resume = PauseForWindow(context, transport);
  DatabaseBrowser::Services services{context.databases,
                                     context.dialogs,
                                     context.paths,
                                     context.preferences.Path_audiofiles,
                                     context.preview,
                                     context.playlist,
                                     context.interface_font_family,
                                     MakeIcon(IconId::kPlay, dark_background),
                                     MakeIcon(IconId::kStop, dark_background),
                                     EditorOpener(context, dark_background),
                                     resume ? transport.play : std::function<void()>()};
  return DatabaseBrowser::Open(std::move(services), opener);
}

QWidget* OpenMusicLibraryWindow(AppContext& context, QWidget* opener, bool dark_background,
                                TransportHooks transport) {
  const bool resume = PauseForWindow(context, transport);
  MusicLibraryWindow::Services services{context.databases,
                                        context.dialogs,
                                        context.preferences.Path_audiofiles,
                                        context.preview,
                                        context.interface_font_family,
                                        MakeIcon(IconId::kPlay, dark_background),
                                        MakeIcon(IconId::kStop, dark_background),
                                        EditorOpener(context, dark_background),
                                        resume ? transport.play : std::function<void()>()};
  return MusicLibraryWindow::Open(std::move(services), opener);
}

void OpenRecordEditor(AppContext& context, QWidget* opener, bool dark_background,
                      const RecordEditorRequest& request) {
  // Any mode other than kAdd opens the editor for editing.
  const editor::RecordEditorWindow::Mode mode = request.mode == RecordEditorRequest::Mode::kAdd
                                                    ? editor::RecordEditorWindow::Mode::kAdd
                                                    : editor::RecordEditorWindow::Mode::kEdit;
  // The browser's list follows a save (a guarded pointer: the browser may close first).
  const QPointer<DatabaseBrowser> browser = dynamic_cast<DatabaseBrowser*>(opener);
  // The music library's row turns "Yes" once the file is a song.
  const QPointer<MusicLibraryWindow> library = dynamic_cast<MusicLibraryWindow*>(opener);
  // The callback holds guarded pointers and a copy of the path. The browser shows the saved song
  // after every save, and the library marks the file only when a new record was inserted.
  editor::RecordEditorWindow* editor = editor::RecordEditorWindow::Open(
      context, opener, mode, request.absolute_path, request.tempo,
      [browser, library, path = request.absolute_path](editor::SaveResult result,
                                                       const editor::EditorSong& song) {
        if (browser) browser->ShowSavedSong(song.record.id);
        if (library && result == editor::SaveResult::kInserted) library->MarkAdded(path);
      });
  // When Open returns null there is no editor to give icons to.
  if (editor) {
    editor->UseIcons(MakeIcon(IconId::kPlay, dark_background),
                     MakeIcon(IconId::kStop, dark_background),
                     MakeIcon(IconId::kFolder, dark_background));
  }
}

}  // namespace tw
