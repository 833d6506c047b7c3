/*
 * Gives an in-memory byte vector a file-like read and seek interface over a cursor, and loads
 * files from disk into such vectors. ReadFile refuses anything but a regular file, once by path
 * before opening and again on the opened descriptor, then reads up to a limit; ReadWholeFile
 * passes no limit and ReadFileStart passes the caller's.
 */
#include "engine/memory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace tw::engine {

size_t MemoryFile::Read(void* out, size_t size) {
  // A cursor at or past the end, which Seek allows, reads nothing.
  if (cursor_ >= Size()) return 0;
  const size_t available = static_cast<size_t>(Size() - cursor_);
  const size_t n = size < available ? size : available;
  std::memcpy(out, bytes_.data() + cursor_, n);
  cursor_ += static_cast<int64_t>(n);
  return n;
}

int64_t MemoryFile::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = cursor_;
      break;
    case SEEK_END:
      base = Size();
      break;
    default:
      return -1;
  }
  const int64_t target = base + offset;
  // Only negative targets are refused; seeking past the end succeeds and later reads return 0.
  if (target < 0) return -1;
  cursor_ = target;
  return cursor_;
}

namespace {

bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
              std::string* error) {
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // Opening a FIFO for reading waits for a writer, and a device may read for ever: every
  // caller (the tempo, the analysis, the song checks, the mix) is refused before it opens.
  struct stat named {};
  if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    if (error) *error = "cannot read " + path + ": not a regular file";
    return false;
  }
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
    if (error) *error = "cannot read " + path + ": not a regular file";
    return false;
  }
  // One read of the length the file has now, then more only if it grew meanwhile.
  bytes->resize(std::min(limit, static_cast<size_t>(status.st_size)));
  size_t filled = std::fread(bytes->data(), 1, bytes->size(), file.get());
  // Keeps reading only while the last read filled the buffer and the limit is not reached.
  // Example: a 100-byte file with a limit of 40 is sized to 40, filled, and stops since 40 is not
  // below the limit.
  while (filled == bytes->size() && filled < limit && !std::ferror(file.get())) {
    uint8_t chunk[1 << 16];
    const size_t n = std::fread(chunk, 1, std::min(sizeof chunk, limit - filled), file.get());
    if (n == 0) break;
    bytes->insert(bytes->end(), chunk, chunk + n);
    filled += n;
  }
  // Trims to what was actually read, in case the file shrank after fstat.
  bytes->resize(filled);
  if (std::ferror(file.get())) {
    if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  return ReadFile(path, std::numeric_limits<size_t>::max(), bytes, error);
}

bool ReadFileStart(const std::string& path, size_t limit, std::vector<uint8_t>* bytes,
                   std::string* error) {
  return ReadFile(path, limit, bytes, error);
}

}  // namespace tw::engine
