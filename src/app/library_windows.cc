#include "app/library_windows.h"

#include <QWidget>

#include "app/core/app_context.h"
#include "app/icons.h"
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
      [&context](QWidget* window, const RecordEditorRequest& request) {
        OpenRecordEditor(context, window, request);
      },
      resume ? transport.play : std::function<void()>()};
  return DatabaseBrowser::Open(std::move(services), opener);
}

void OpenRecordEditor(AppContext&, QWidget*, const RecordEditorRequest&) {
  // The record editor window joins here.
}

}  // namespace tw
