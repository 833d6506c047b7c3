/*
 * Reads and rewrites the LAME Info (or Xing) tag frame at the start of an MPEG-1 Layer III stream.
 * FindLayout checks the frame header, then walks the optional fields that the flags word announces
 * to locate the frame count, byte count, seek table and LAME extension. ReadMp3InfoTag decodes
 * those fields and checks the tag's own CRC. RewriteInfoTag overwrites the counts, seek table,
 * music length and CRCs using an Mp3StreamSummary, which Add accumulates over the frames that
 * follow the tag.
 */
#include "engine/mp3_info_tag.h"

#include <algorithm>
#include <cstring>

namespace tw::engine {
namespace {

// MPEG-1 stereo: the Xing/Info header follows the 4-byte frame header and 32 bytes of side
// information.
constexpr size_t kInfoAt = 36;
// After "Info" and its flags word, the fields its flags announce: frames, bytes, a 100-entry
// seek table, a quality word; the LAME extension follows.
constexpr uint32_t kFramesFlag = 1, kBytesFlag = 2, kTocFlag = 4, kQualityFlag = 8;
// Inside the LAME extension.
constexpr size_t kDelayAt = 21, kMusicLengthAt = 28, kMusicCrcAt = 32, kTagCrcAt = 34;
constexpr size_t kExtensionSize = 36;

uint32_t ReadBe32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void WriteBe32(unsigned char* p, uint64_t value) {
  // Values above 32 bits saturate at 0xFFFFFFFF instead of wrapping.
  const auto v = static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu));
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void WriteBe16(unsigned char* p, uint16_t value) {
  p[0] = static_cast<unsigned char>(value >> 8);
  p[1] = static_cast<unsigned char>(value);
}

// Where the fields of an Info tag lie in its frame.
struct Layout {
  // Offsets into the frame; 0 means the field is absent, since any present field lies at 44 or
  // later.
  uint32_t flags = 0;
  size_t frames = 0, bytes = 0, toc = 0, extension = 0;
};

std::optional<Layout> FindLayout(const unsigned char* frame, size_t size) {
  if (size < kInfoAt + 8 || Mp3FrameLength(frame, size) == 0) return std::nullopt;
  if (std::memcmp(frame + kInfoAt, "Info", 4) != 0 &&
      std::memcmp(frame + kInfoAt, "Xing", 4) != 0) {
    return std::nullopt;
  }
  Layout l;
  l.flags = ReadBe32(frame + kInfoAt + 4);
  size_t at = kInfoAt + 8;
  if (l.flags & kFramesFlag) l.frames = at, at += 4;
  if (l.flags & kBytesFlag) l.bytes = at, at += 4;
  if (l.flags & kTocFlag) l.toc = at, at += 100;
  if (l.flags & kQualityFlag) at += 4;
  // Example: flags 15 put frames at 44, bytes at 48, the table at 52..151 and the quality word at
  // 152, so the extension starts at 156 and the frame must hold at least 192 bytes.
  if (at + kExtensionSize > size || std::memcmp(frame + at, "LAME", 4) != 0) return std::nullopt;
  l.extension = at;
  return l;
}

}  // namespace

int Mp3FrameLength(const unsigned char* data, size_t size) {
  // MPEG-1 (the two version bits 11), Layer III (01), with or without CRC.
  if (size < 4 || data[0] != 0xFF || (data[1] & 0xFE) != 0xFA) return 0;
  static constexpr int kKbits[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                     112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kRates[4] = {44100, 48000, 32000, 0};
  const int kbits = kKbits[data[2] >> 4];
  const int rate = kRates[(data[2] >> 2) & 3];
  if (kbits == 0 || rate == 0) return 0;
  // Example: bitrate index 14 gives 320 and rate index 0 gives 44100, so 144*320*1000/44100 = 1044
  // bytes, or 1045 when the padding bit is set.
  return 144 * kbits * 1000 / rate + ((data[2] >> 1) & 1);
}

uint16_t Mp3TagCrc(const unsigned char* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

void Mp3StreamSummary::Add(const unsigned char* frames_data, size_t size) {
  for (size_t at = 0; at < size;) {
    const int length = Mp3FrameLength(frames_data + at, size - at);
    // Counting stops at the first byte that does not start a frame, but bytes and crc still cover
    // all of `size`. Because crc continues from earlier calls, the data may be added in pieces
    // split at frame boundaries.
    if (length <= 0) break;
    ++frames;
    at += static_cast<size_t>(length);
  }
  bytes += static_cast<int64_t>(size);
  crc = Mp3TagCrc(frames_data, size, crc);
}

std::optional<Mp3InfoTag> ReadMp3InfoTag(const unsigned char* frame, size_t size) {
  const std::optional<Layout> l = FindLayout(frame, size);
  if (!l) return std::nullopt;
  const unsigned char* ext = frame + l->extension;
  Mp3InfoTag tag;
  if (l->frames) tag.frames = ReadBe32(frame + l->frames);
  if (l->bytes) tag.bytes = ReadBe32(frame + l->bytes);
  // Delay and padding share three bytes as two 12-bit values: the first 12 bits hold the delay and
  // the last 12 bits hold the padding.
  tag.delay = (ext[kDelayAt] << 4) | (ext[kDelayAt + 1] >> 4);
  tag.padding = ((ext[kDelayAt + 1] & 0x0F) << 8) | ext[kDelayAt + 2];
  tag.music_length = ReadBe32(ext + kMusicLengthAt);
  tag.music_crc = static_cast<uint16_t>((ext[kMusicCrcAt] << 8) | ext[kMusicCrcAt + 1]);
  const size_t crc_at = l->extension + kTagCrcAt;
  // The stored CRC covers every byte of the frame before the CRC field.
  tag.tag_crc_valid = Mp3TagCrc(frame, crc_at) == ((frame[crc_at] << 8) | frame[crc_at + 1]);
  return tag;
}

bool RewriteInfoTag(std::vector<unsigned char>& tag, const Mp3StreamSummary& stream) {
  const std::optional<Layout> l = FindLayout(tag.data(), tag.size());
  if (!l) return false;
  // The byte count and music length include the tag frame itself: a 1045-byte tag before 104500
  // bytes of frames gives 105545.
  const int64_t total = static_cast<int64_t>(tag.size()) + stream.bytes;
  if (l->frames) WriteBe32(tag.data() + l->frames, static_cast<uint64_t>(stream.frames));
  if (l->bytes) WriteBe32(tag.data() + l->bytes, static_cast<uint64_t>(total));
  if (l->toc && stream.frames > 0) {
    // Constant bit rate: the frames are evenly spread over the bytes after the tag.
    for (int i = 0; i < 100; ++i) {
      // Entry i is the position of i percent of the frames, scaled to 0..256 of the total; with
      // the numbers above, entry 50 is 256*(1045+52250)/105545 = 129. The cap at 255 keeps a value
      // near the end from wrapping.
      const double at = static_cast<double>(tag.size()) + stream.bytes * (i / 100.0);
      tag[l->toc + static_cast<size_t>(i)] =
          static_cast<unsigned char>(std::min(255.0, 256.0 * at / static_cast<double>(total)));
    }
  }
  unsigned char* ext = tag.data() + l->extension;
  WriteBe32(ext + kMusicLengthAt, static_cast<uint64_t>(total));
  WriteBe16(ext + kMusicCrcAt, stream.crc);
  const size_t crc_at = l->extension + kTagCrcAt;
  // Computed after every other field is written, since the CRC covers them all.
  WriteBe16(tag.data() + crc_at, Mp3TagCrc(tag.data(), crc_at));
  return true;
}

}  // namespace tw::engine
