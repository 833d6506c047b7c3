#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio_file_writer.h"
#include "engine/positions.h"

namespace tw::engine {
namespace {

constexpr int kBytesPerFrame = kMixChannels * 2;
// RIFF header, a JUNK chunk that makes room for RF64's ds64 chunk, fmt and the data header.
constexpr size_t kHeaderBytes = 12 + 8 + 28 + 8 + 16 + 8;
constexpr size_t kDataSizeAt = kHeaderBytes - 4;

void PutLe(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// As libsndfile converts with clipping on: full scale is 32768, so +1.0 clips to 32767.
int16_t ToPcm16(float sample) {
  const float scaled = sample * 32768.0f;
  if (!(scaled < 32767.0f)) return scaled >= 32767.0f ? 32767 : 0;  // the second case: NaN
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrintf(scaled));
}

// 16-bit PCM. The header is written with sizes of zero first and completed by Finish: as
// RIFF/WAVE while the file fits the 32-bit sizes of RIFF, otherwise as RF64 (EBU Tech 3306),
// whose ds64 chunk takes the JUNK chunk's place and holds the 64-bit sizes, so a mix of many
// hours keeps its length.
class WavFileWriter : public AudioFileWriter {
 public:
  WavFileWriter(FILE* file, uint64_t riff_size_limit)
      : file_(file), riff_size_limit_(riff_size_limit) {}
  ~WavFileWriter() override {
    if (file_) std::fclose(file_);
  }

  bool WriteHeader() {
    const std::array<unsigned char, kHeaderBytes> header = Header(false);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
      return Fail(std::string("cannot write the WAV file: ") + std::strerror(errno));
    }
    return true;
  }

  bool Write(const float* stereo, int64_t frames) override {
    if (!error_.empty()) return false;
    pcm_.resize(static_cast<size_t>(frames) * kBytesPerFrame);
    for (int64_t i = 0; i < frames * kMixChannels; ++i) {
      PutLe(pcm_.data() + 2 * i, static_cast<uint16_t>(ToPcm16(stereo[i])), 2);
    }
    if (std::fwrite(pcm_.data(), 1, pcm_.size(), file_) != pcm_.size()) {
      return Fail(std::string("cannot write the WAV file: ") + std::strerror(errno));
    }
    frames_ += frames;
    return true;
  }

  bool Finish() override {
    if (!file_) return error_.empty();
    if (error_.empty()) {
      const uint64_t riff_size = kHeaderBytes - 8 + DataBytes();
      const std::array<unsigned char, kHeaderBytes> header = Header(riff_size > riff_size_limit_);
      if (std::fseek(file_, 0, SEEK_SET) != 0 ||
          std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        Fail(std::string("cannot write the WAV header: ") + std::strerror(errno));
      }
    }
    if (std::fclose(file_) != 0 && error_.empty()) {
      Fail(std::string("cannot close the WAV file: ") + std::strerror(errno));
    }
    file_ = nullptr;
    return error_.empty();
  }

 private:
  uint64_t DataBytes() const { return static_cast<uint64_t>(frames_) * kBytesPerFrame; }

  std::array<unsigned char, kHeaderBytes> Header(bool rf64) const {
    std::array<unsigned char, kHeaderBytes> h{};
    unsigned char* p = h.data();
    const uint64_t data = DataBytes();
    const uint64_t riff = kHeaderBytes - 8 + data;
    std::memcpy(p, rf64 ? "RF64" : "RIFF", 4);
    PutLe(p + 4, rf64 ? 0xFFFFFFFFu : riff, 4);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, rf64 ? "ds64" : "JUNK", 4);
    PutLe(p + 16, 28, 4);
    if (rf64) {
      PutLe(p + 20, riff, 8);
      PutLe(p + 28, data, 8);
      PutLe(p + 36, static_cast<uint64_t>(frames_), 8);
      // p + 44: no table of further chunk sizes.
    }
    std::memcpy(p + 48, "fmt ", 4);
    PutLe(p + 52, 16, 4);
    PutLe(p + 56, 1, 2);  // integer PCM
    PutLe(p + 58, kMixChannels, 2);
    PutLe(p + 60, kMixRate, 4);
    PutLe(p + 64, static_cast<uint64_t>(kMixRate) * kBytesPerFrame, 4);
    PutLe(p + 68, kBytesPerFrame, 2);
    PutLe(p + 70, 16, 2);
    std::memcpy(p + 72, "data", 4);
    PutLe(p + kDataSizeAt, rf64 ? 0xFFFFFFFFu : data, 4);
    return h;
  }

  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  FILE* file_;
  const uint64_t riff_size_limit_;
  int64_t frames_ = 0;
  std::vector<unsigned char> pcm_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> OpenWavWriter(const std::string& path, std::string* error,
                                               uint64_t riff_size_limit) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  auto writer = std::make_unique<WavFileWriter>(file, riff_size_limit);
  if (!writer->WriteHeader()) {
    if (error) *error = writer->error();
    return nullptr;
  }
  return writer;
}

}  // namespace tw::engine
