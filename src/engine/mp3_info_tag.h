#ifndef TUNEWRIGHT_ENGINE_MP3_INFO_TAG_H_
#define TUNEWRIGHT_ENGINE_MP3_INFO_TAG_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tw::engine {

// Samples per channel in one MPEG-1 Layer III frame.
inline constexpr int64_t kMp3FrameSamples = 1152;

// The length in bytes of the MPEG-1 Layer III frame whose header starts at `data` (`size`
// bytes available), or 0 when none starts there.
int Mp3FrameLength(const unsigned char* data, size_t size);

// The CRC-16 LAME puts in its tag (polynomial 0x8005, bits reflected, starting from `crc`).
uint16_t Mp3TagCrc(const unsigned char* data, size_t size, uint16_t crc = 0);

// What an Info tag records of the frames that follow it.
struct Mp3StreamSummary {
  int64_t frames = 0;
  int64_t bytes = 0;  // of those frames
  uint16_t crc = 0;   // Mp3TagCrc of those frames
  void Add(const unsigned char* frames_data, size_t size);
};

// The fields of a LAME Info tag frame that players use to restore the exact length.
struct Mp3InfoTag {
  int64_t frames = 0;  // after the tag frame
  int64_t bytes = 0;   // of the file from the tag frame on
  int delay = 0;       // encoder delay in samples
  int padding = 0;     // samples added at the end
  int64_t music_length = 0;
  uint16_t music_crc = 0;
  bool tag_crc_valid = false;
};
std::optional<Mp3InfoTag> ReadMp3InfoTag(const unsigned char* frame, size_t size);

// Makes the Info tag frame `tag` that one encoder wrote describe `stream` instead: frame and
// byte counts, seek table, music length and CRC, and its own CRC. Delay and padding stay: the
// encoder that wrote the tag ended the stream. False when `tag` holds no LAME Info tag.
bool RewriteInfoTag(std::vector<unsigned char>& tag, const Mp3StreamSummary& stream);

}  // namespace tw::engine

#endif  // TUNEWRIGHT_ENGINE_MP3_INFO_TAG_H_
