/*
 * Checks the About window and the helpers beside it: opening the window disables its opener until
 * it closes by either route, its logo and link follow the light or dark theme, the version line
 * names the platform, a dark background is told from a light one by a fixed threshold, and the
 * help page is found below the root folder.
 */
#include "app/about_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/core/theme_rule.h"
#include "support/screenshots.h"

namespace tw {
namespace {

// Runs twice, once with the Close button and once with the window's close box. Either way the
// opener must be enabled again afterwards.
TEST(AboutWindow, DisablesItsOpenerUntilClosedEitherWay) {
  for (bool close_box : {false, true}) {
    QWidget opener;
    opener.show();
    QPointer<AboutWindow> about = AboutWindow::Open(&opener, "Bebas Neue", false, "file:///x");
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_EQ(about->windowTitle(), "Tunewright - About");
    EXPECT_EQ(about->size(), QSize(500, 250));
    EXPECT_TRUE(about->Version()->text().startsWith("Tunewright 1.8 for "));
    testing::MaybeSaveScreenshot(*about, "about");
    if (close_box) {
      about->close();
    } else {
      about->CloseButton()->click();
    }
    EXPECT_TRUE(opener.isEnabled());
  }
}

TEST(AboutWindow, FollowsTheTheme) {
  for (bool dark : {false, true}) {
    // A null opener is accepted; only the theme flag changes between the two passes.
    QPointer<AboutWindow> about = AboutWindow::Open(nullptr, "", dark, "file:///x");
    EXPECT_EQ(about->Logo()->property("dark_variant").toBool(), dark);
    EXPECT_EQ(about->Link()->property("link_colour").toString(), dark ? "#ffffff" : "#0000ff");
    about->close();
  }
}

TEST(AboutWindow, VersionLineNamesThePlatform) {
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(VersionLine(), "Tunewright 1.8 for Linux 64 bit");
#else
  EXPECT_TRUE(VersionLine().startsWith("Tunewright 1.8 for "));
#endif
}

TEST(Theme, ThresholdOfTheWindowColour) {
  EXPECT_TRUE(IsDarkBackground(0x30, 0x30, 0x30));
  EXPECT_FALSE(IsDarkBackground(0xF0, 0xF0, 0xF0));
  // 4,000,000 = 0x3D0900: blue 61, green 9, red 0 is the first light colour.
  EXPECT_TRUE(IsDarkBackground(255, 8, 61));
  EXPECT_FALSE(IsDarkBackground(0, 9, 61));
}

// The root folder is joined into the file address as it stands, so the space in "My Mixes" stays
// unescaped.
TEST(Help, PageBelowTheRootFolder) {
  EXPECT_EQ(HelpAddress("/opt/tunewright"), "file:///opt/tunewright/assets/doc/help.html");
  EXPECT_EQ(HelpAddress("/home/dj/My Mixes"), "file:///home/dj/My Mixes/assets/doc/help.html");
}

}  // namespace
}  // namespace tw
