#include "data/whole_file.h"

#include <cstdio>

#include <QFile>
#include <QSaveFile>

namespace tw {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
  // Unbuffered, so that a short write shows in write()'s count: a buffered QSaveFile meets the
  // full disk only while committing, and then still renames the truncated file over the old one.
  QSaveFile file(path);
  QString cause;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    cause = file.errorString();
  } else if (file.write(bytes) != bytes.size()) {
    cause = file.error() == QFileDevice::NoError ? QStringLiteral("the disk is full")
                                                 : file.errorString();
    file.cancelWriting();
  } else if (!file.commit()) {
    cause = file.errorString();
  }
  if (cause.isEmpty()) return true;
  if (error) *error = "Cannot write " + path + ": " + cause;
  return false;
}

QString PartialPath(const QString& path) { return path + ".partial"; }

bool KeepPartialFile(const QString& path, QString* error) {
  const QString partial = PartialPath(path);
  // rename() replaces the older file atomically; QFile::rename would refuse to.
  if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) ==
      0) {
    return true;
  }
  if (error) *error = "Cannot rename " + partial + " to " + path;
  return false;
}

}  // namespace tw
