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

}  // namespace tw

#endif  // TUNEWRIGHT_DATA_WHOLE_FILE_H_
