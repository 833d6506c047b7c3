#include "app/icons.h"

#include "app/artwork_files.h"

namespace tw {

QPixmap IconPixmap(IconId id, bool dark_background, int size) {
  QPixmap pixmap = LoadArtwork(IconFile(id, dark_background, size));
  // A size the build did not draw: scaled from the nearest one that it did.
  if (pixmap.isNull()) pixmap = MakeIcon(id, dark_background).pixmap(size);
  return pixmap;
}

QIcon MakeIcon(IconId id, bool dark_background) {
  QIcon icon;
  for (int size : kIconSizes) icon.addPixmap(LoadArtwork(IconFile(id, dark_background, size)));
  return icon;
}

QPixmap LogoPixmap(int size) {
  QPixmap pixmap = LoadArtwork(LogoFile(size));
  if (pixmap.isNull()) pixmap = LogoIcon().pixmap(size);
  return pixmap;
}

QIcon LogoIcon() {
  QIcon icon;
  for (int size : kLogoSizes) icon.addPixmap(LoadArtwork(LogoFile(size)));
  return icon;
}

}  // namespace tw
