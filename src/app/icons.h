#ifndef TUNEWRIGHT_APP_ICONS_H_
#define TUNEWRIGHT_APP_ICONS_H_

#include <QIcon>
#include <QPixmap>

namespace tw {

enum class IconId {
  kMenu,
  kPrevious,
  kPlay,
  kPause,
  kStop,
  kNext,
  kDynamicsOn,
  kDynamicsOff,
  kVolume,
  kFolder,
  kLoad,
  kSave,
  kExport,
  kRandom,
  kCustom,
  kLibrary,
  kDatabase,
  kPreferences,
  kHelp,
  kAbout,
  kExit,
  kInfo,
};

// The program's icons, embedded as pictures in two variants: dark glyphs for light window
// backgrounds and light glyphs for dark ones.
QPixmap IconPixmap(IconId id, bool dark_background, int size);
QIcon MakeIcon(IconId id, bool dark_background);
// The program's own mark, for the title bars and the task bar: two fade curves crossing on a
// disc, in colour, so one variant serves light and dark themes alike.
QPixmap LogoPixmap(int size);
QIcon LogoIcon();

}  // namespace tw

#endif  // TUNEWRIGHT_APP_ICONS_H_
