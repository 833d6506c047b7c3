/*
 * Returns the embedded picture for a flag, and a null pixmap for any value outside 1..kFlagCount.
 */
#include "app/flag_images.h"

#include "app/artwork_files.h"

namespace tw {

QPixmap FlagImage(CountryFlag flag) {
  const int index = static_cast<int>(flag);
  if (index < 1 || index > kFlagCount) return {};
  return LoadArtwork(FlagFile(flag));
}

}  // namespace tw
