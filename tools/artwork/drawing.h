#ifndef TUNEWRIGHT_TOOLS_ARTWORK_DRAWING_H_
#define TUNEWRIGHT_TOOLS_ARTWORK_DRAWING_H_

#include <QImage>

#include "app/core/country_flags.h"
#include "app/icons.h"

namespace tw {

// The program's own artwork, drawn once at build time and embedded as PNG files. All pictures
// are square with a transparent background.

// Dark glyphs for light window backgrounds, light glyphs for dark ones.
QImage DrawIcon(IconId id, bool dark_background, int size);
// Two fade curves crossing on a disc, in colour, so one variant serves light and dark themes.
QImage DrawLogo(int size);
// The flag centred on a transparent 40 x 40 square, in its own proportions; a null image for
// kNone.
QImage DrawFlag(CountryFlag flag);

}  // namespace tw

#endif  // TUNEWRIGHT_TOOLS_ARTWORK_DRAWING_H_
