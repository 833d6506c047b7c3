#ifndef TUNEWRIGHT_APP_ARTWORK_FILES_H_
#define TUNEWRIGHT_APP_ARTWORK_FILES_H_

#include <array>
#include <iterator>

#include <QPixmap>
#include <QString>

#include "app/core/country_flags.h"
#include "app/icons.h"

namespace tw {

// Where each embedded picture lives, relative to the resource root ":/". The build-time
// generator writes the files under these names and the program reads them back, so both
// sides take the names from here and cannot drift apart.

// The sizes each icon is drawn at: the button and menu sizes plus the About window's 50.
inline constexpr std::array<int, 4> kIconSizes = {16, 24, 32, 50};
inline constexpr std::array<int, 7> kLogoSizes = {16, 24, 32, 48, 64, 128, 256};
inline constexpr int kFlagSize = 40;

// In the order of IconId.
inline constexpr const char* kIconNames[] = {
    "menu",     "previous",    "play", "pause", "stop",   "next",   "dynamics_on", "dynamics_off",
    "volume",   "folder",      "load", "save",  "export", "random", "custom",      "library",
    "database", "preferences", "help", "about", "exit",   "info",
};
inline constexpr int kIconCount = static_cast<int>(std::size(kIconNames));
static_assert(kIconCount == static_cast<int>(IconId::kInfo) + 1, "one name per icon");

// In the order of CountryFlag, from the first real flag (kNone has no picture).
inline constexpr const char* kFlagNames[] = {
    "australia", "austria",     "belgium",       "china",       "croatia",        "denmark",
    "finland",   "europe",      "france",        "germany",     "united_kingdom", "greece",
    "hong_kong", "italy",       "japan",         "mexico",      "poland",         "spain",
    "sweden",    "switzerland", "united_states", "netherlands",
};
inline constexpr int kFlagCount = static_cast<int>(std::size(kFlagNames));
static_assert(kFlagCount == static_cast<int>(CountryFlag::kNetherlands), "one name per flag");

// `dark_background` picks the light glyphs drawn for dark window backgrounds.
inline QString IconFile(IconId id, bool dark_background, int size) {
  return QString("icons/%1/%2_%3.png")
      .arg(dark_background ? "on_dark" : "on_light")
      .arg(kIconNames[static_cast<int>(id)])
      .arg(size);
}

inline QString LogoFile(int size) { return QString("logo/logo_%1.png").arg(size); }

// Only for the real flags, not kNone.
inline QString FlagFile(CountryFlag flag) {
  return QString("flags/%1.png").arg(kFlagNames[static_cast<int>(flag) - 1]);
}

// The embedded picture, or a null pixmap if the build embedded no such file.
QPixmap LoadArtwork(const QString& file);

}  // namespace tw

#endif  // TUNEWRIGHT_APP_ARTWORK_FILES_H_
