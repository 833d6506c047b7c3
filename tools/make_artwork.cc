// Draws the program's icons, logo and flags and writes them as PNG files with a resource
// collection file (artwork.qrc) listing them, for the build to embed into the program.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "app/artwork_files.h"
#include "artwork/drawing.h"

namespace {

// Creates any subdirectories that name implies under out_dir before saving, and appends the
// relative name to files only when the PNG was written, so files lists only images that exist.
bool Write(const QString& out_dir, const QString& name, const QImage& image, QStringList& files) {
  const QString path = out_dir + "/" + name;
  if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
    std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
    return false;
  }
  files << name;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A usage error exits with 2, while any write failure exits with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_artwork OUT_DIR\n");
    return 2;
  }
  const QString out_dir = QString::fromLocal8Bit(argv[1]);
  QStringList files;
  bool ok = true;
  for (int i = 0; i < tw::kIconCount; ++i) {
    const auto id = static_cast<tw::IconId>(i);
    for (bool dark : {false, true}) {
      for (int size : tw::kIconSizes) {
        // Once ok is false, the && skips Write entirely, so its arguments are not evaluated and no
        // further images are drawn or written.
        ok =
            ok && Write(out_dir, tw::IconFile(id, dark, size), tw::DrawIcon(id, dark, size), files);
      }
    }
  }
  for (int size : tw::kLogoSizes) {
    ok = ok && Write(out_dir, tw::LogoFile(size), tw::DrawLogo(size), files);
  }
  // Flag values 1 through kFlagCount inclusive are drawn and value 0 is skipped.
  for (int i = 1; i <= tw::kFlagCount; ++i) {
    const auto flag = static_cast<tw::CountryFlag>(i);
    ok = ok && Write(out_dir, tw::FlagFile(flag), tw::DrawFlag(flag), files);
  }
  // The qrc is written only after every image succeeded.
  if (!ok) return 1;

  QFile qrc(out_dir + "/artwork.qrc");
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(qrc.fileName()));
    return 1;
  }
  QTextStream out(&qrc);
  out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
  for (const QString& file : files) out << "  <file>" << file << "</file>\n";
  out << "</qresource>\n</RCC>\n";
  out.flush();
  // Write errors from the stream show up on the file only after the flush.
  return qrc.error() == QFileDevice::NoError ? 0 : 1;
}
