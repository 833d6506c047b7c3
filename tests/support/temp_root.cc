/*
 * Gives each test a throwaway program root in a QTemporaryDir, filled with the asset layout unless
 * kEmpty is passed. Write, Read and Remove take paths relative to that root, and SetPreference
 * goes through the preferences writer before reading the result back as raw bytes.
 */
#include "support/temp_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "data/preferences.h"

namespace tw::testing {

TempRoot::TempRoot(Contents contents) {
  // EXPECT rather than ASSERT: a failed temporary directory marks the test failed but the
  // constructor still runs on.
  EXPECT_TRUE(dir_.isValid());
  if (contents == kWithAssets) {
    Write("assets/beats.wav", "RIFF");
    Write("assets/Bebas-Regular.ttf", "font");
    QDir(Path()).mkpath("assets/data");
  }
}

void TempRoot::Write(const QString& relative, const QByteArray& bytes) const {
  const QString path = File(relative);
  // Parent directories are made first, so a nested path such as assets/data/x works on an empty
  // root.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // ASSERT in a void function fails the test and returns from Write only; the caller keeps going.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

QByteArray TempRoot::Read(const QString& relative) const {
  QFile file(File(relative));
  // A missing or unreadable file reads as empty bytes rather than failing.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void TempRoot::Remove(const QString& relative) const {
  const QString path = File(relative);
  if (QFileInfo(path).isDir()) {
    QDir(path).removeRecursively();
  } else {
    QFile::remove(path);
  }
}

QByteArray TempRoot::SetPreference(const QString& group, const QString& key,
                                   const QString& value) const {
  auto writer = OpenPreferencesFile(Paths());
  EXPECT_TRUE(writer.has_value());
  if (!writer) return {};
  writer->SelectGroup(group);
  writer->WriteText(key, value);
  EXPECT_TRUE(writer->Close());
  return Read("assets/data/tunewright.ini");
}

}  // namespace tw::testing
