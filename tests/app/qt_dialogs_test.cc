/*
 * Checks two static text helpers of QtDialogs: turning the requester's "label|pattern" pairs into
 * Qt file-dialog filters, and turning carriage returns into screen line breaks.
 */
#include "app/qt_dialogs.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(QtDialogs, RequesterPatternsBecomeQtFilters) {
  EXPECT_EQ(QtDialogs::QtFilter("MP3 file|*.mp3"), "MP3 file (*.mp3)");
  EXPECT_EQ(QtDialogs::QtFilter(".mix|*.mix"), ".mix (*.mix)");
  // Several patterns joined by semicolons become one space-separated list, and each pair of the
  // input becomes one filter, joined by ";;".
  EXPECT_EQ(QtDialogs::QtFilter("Imagefiles (*.jpg;*.png)|*.jpg;*.png|All|*"),
            "Imagefiles (*.jpg;*.png) (*.jpg *.png);;All (*)");
  EXPECT_EQ(QtDialogs::QtFilter(""), "");
}

TEST(QtDialogs, CarriageReturnsBreakLinesOnScreen) {
  EXPECT_EQ(QtDialogs::DisplayText("Music folder a does not exists.\r\rSleeves folder b"),
            "Music folder a does not exists.\n\nSleeves folder b");
  EXPECT_EQ(QtDialogs::DisplayText("one\r\ntwo\nthree"), "one\ntwo\nthree");
}

}  // namespace
}  // namespace tw
