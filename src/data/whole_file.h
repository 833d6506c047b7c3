#ifndef TUNEWRIGHT_DATA_WHOLE_FILE_H_
#define TUNEWRIGHT_DATA_WHOLE_FILE_H_

#include <QByteArray>
#include <QString>

namespace tw {

// Replaces the file at `path` with `bytes` as a whole: they go to a new file beside it, which
// takes the old one's place only when every byte was written. A full disk, a write error or a
// killed process leaves the old file as it was. False with a message naming the file and the
// cause.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The name a file is written under until it is whole ("mix.mp3.partial").
QString PartialPath(const QString& path);
// Gives the finished PartialPath of `path` its name, replacing an older file in one step, so
// there is never a moment without either. False with a message when the move failed.
bool KeepPartialFile(const QString& path, QString* error);

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_WHOLE_FILE_H_
