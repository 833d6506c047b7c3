#include "app/interface_font.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

namespace tw {
namespace {

// Faces this process registered itself. Counted rather than looked up by style because the
// system may have the same family installed, which would answer any style question.
int RegisteredFaces() {
  int faces = 0;
  for (int id = 0; id < 256; ++id) {
    if (!QFontDatabase::applicationFontFamilies(id).isEmpty()) ++faces;
  }
  return faces;
}

TEST(InterfaceFont, TheBuiltFacesRegisterRegularAndBold) {
  const QString assets = QString(TW_SOURCE_DIR) + "/assets/";
  const QString regular = assets + "Bebas-Regular.ttf";
  const QString bold = assets + "Bebas-Bold.ttf";

  int before = RegisteredFaces();
  EXPECT_EQ(RegisterInterfaceFont(assets + "no such font.ttf", bold), "");
  EXPECT_EQ(RegisteredFaces(), before);

  // A missing bold face is not fatal: the regular one serves alone.
  before = RegisteredFaces();
  const QString family = RegisterInterfaceFont(regular, assets + "no such bold.ttf");
  EXPECT_EQ(family, "Bebas Neue");
  EXPECT_EQ(RegisteredFaces(), before + 1);

  before = RegisteredFaces();
  EXPECT_EQ(RegisterInterfaceFont(regular, bold), family);
  EXPECT_EQ(RegisteredFaces(), before + 2);
  bool has_bold = false;
  for (const QString& style : QFontDatabase::styles(family)) {
    has_bold = has_bold || QFontDatabase::bold(family, style);
  }
  EXPECT_TRUE(has_bold) << QFontDatabase::styles(family).join(',').toStdString();
}

}  // namespace
}  // namespace tw
