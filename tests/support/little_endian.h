#ifndef TUNEWRIGHT_TESTS_SUPPORT_LITTLE_ENDIAN_H_
#define TUNEWRIGHT_TESTS_SUPPORT_LITTLE_ENDIAN_H_

#include <cstdint>

#include <QByteArray>

namespace tw::testing {

// The unsigned little-endian number of `size` bytes (at most 4) at `at`, as RIFF headers
// store their fields.
inline uint32_t ReadLe(const QByteArray& bytes, qsizetype at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_LITTLE_ENDIAN_H_
