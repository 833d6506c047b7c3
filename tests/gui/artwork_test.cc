#include "app/artwork_files.h"

#include <QImage>

#include <gtest/gtest.h>

#include "app/flag_images.h"
#include "app/icons.h"

namespace tw {
namespace {

// The lightness of the most opaque pixel: the glyph's ink.
int InkLightness(const QImage& image) {
  QColor ink(Qt::transparent);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > ink.alpha()) ink = c;
    }
  }
  return ink.lightness();
}

TEST(Artwork, EveryPictureIsEmbeddedInBothVariantsAtEverySize) {
  for (int i = 0; i < kIconCount; ++i) {
    const auto id = static_cast<IconId>(i);
    for (int size : kIconSizes) {
      const QPixmap on_light = LoadArtwork(IconFile(id, false, size));
      const QPixmap on_dark = LoadArtwork(IconFile(id, true, size));
      ASSERT_EQ(on_light.size(), QSize(size, size)) << kIconNames[i] << " " << size;
      ASSERT_EQ(on_dark.size(), QSize(size, size)) << kIconNames[i] << " " << size;
      // Light glyphs for dark backgrounds, not the other way round.
      EXPECT_GT(InkLightness(on_dark.toImage()), InkLightness(on_light.toImage()) + 100)
          << kIconNames[i] << " " << size;
    }
  }
  for (int f = 1; f <= 22; ++f) {
    const auto flag = static_cast<CountryFlag>(f);
    EXPECT_EQ(LoadArtwork(FlagFile(flag)).size(), QSize(kFlagSize, kFlagSize)) << f;
  }
  for (int size : kLogoSizes) EXPECT_EQ(LoadArtwork(LogoFile(size)).size(), QSize(size, size));
}

TEST(Artwork, SizesAndFlagsOutsideTheSetAreSafe) {
  // A size the build did not draw is scaled from one it did.
  EXPECT_EQ(IconPixmap(IconId::kPlay, true, 20).size(), QSize(20, 20));
  EXPECT_EQ(LogoPixmap(40).size(), QSize(40, 40));
  EXPECT_TRUE(FlagImage(static_cast<CountryFlag>(99)).isNull());
  EXPECT_TRUE(LoadArtwork("icons/on_dark/no_such_icon_24.png").isNull());
}

}  // namespace
}  // namespace tw
