#ifndef TUNEWRIGHT_APP_LIBRARY_WINDOWS_H_
#define TUNEWRIGHT_APP_LIBRARY_WINDOWS_H_

#include <functional>

class QWidget;

namespace tw {

struct AppContext;
struct RecordEditorRequest;

// What the library windows need of the player's transport.
struct TransportHooks {
  std::function<void()> pause;
  std::function<void()> play;
};

// Opens the database browser over `opener`: a playing mix pauses and resumes when the browser
// closes. Returns the browser (it deletes itself on close).
QWidget* OpenDatabaseWindow(AppContext& context, QWidget* opener, bool dark_background,
                            TransportHooks transport);

// Opens the music library over `opener`, with the same pause and resume of the mix.
QWidget* OpenMusicLibraryWindow(AppContext& context, QWidget* opener, bool dark_background,
                                TransportHooks transport);

// Opens the record editor for a request of the browser or the music library, over `opener`,
// with the icons of the opener's theme.
void OpenRecordEditor(AppContext& context, QWidget* opener, bool dark_background,
                      const RecordEditorRequest& request);

}  // namespace tw

#endif  // TUNEWRIGHT_APP_LIBRARY_WINDOWS_H_
