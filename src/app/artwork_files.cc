#include "app/artwork_files.h"

#include <QPixmap>

// The pictures are compiled into the program's static library; the reference below makes the
// linker keep them and registers them before the first look-up.
static void InitArtworkResources() { Q_INIT_RESOURCE(artwork); }

namespace tw {

QPixmap LoadArtwork(const QString& file) {
  static const bool registered = (InitArtworkResources(), true);
  (void)registered;
  return QPixmap(":/" + file);
}

}  // namespace tw
