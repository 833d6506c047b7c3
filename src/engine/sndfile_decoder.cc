/*
 * Decodes WAV, RF64, AIFF and FLAC held in memory through libsndfile, whose virtual I/O callbacks
 * read from a MemoryFile. Open creates the handle, rejects other containers and empty streams, and
 * records the format and length. Read and Seek keep their own position, clamped to that length. A
 * failed seek reopens the handle, so reading goes on from the start.
 */
#include "engine/sndfile_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

#include "engine/memory_file.h"
#include "engine/sample_clamp.h"

namespace tw::engine {
namespace {

sf_count_t LengthCallback(void* user) { return static_cast<MemoryFile*>(user)->Size(); }

sf_count_t SeekCallback(sf_count_t offset, int whence, void* user) {
  return static_cast<MemoryFile*>(user)->Seek(offset, whence);
}

sf_count_t ReadCallback(void* out, sf_count_t count, void* user) {
  if (count <= 0) return 0;
  return static_cast<sf_count_t>(
      static_cast<MemoryFile*>(user)->Read(out, static_cast<size_t>(count)));
}

// The handle is opened only for reading; a write reports no bytes written.
sf_count_t WriteCallback(const void*, sf_count_t, void*) { return 0; }

sf_count_t TellCallback(void* user) { return static_cast<MemoryFile*>(user)->Tell(); }

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// Only the container bits of the format are tested; the sample encoding inside is left to
// libsndfile.
bool IsSupportedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
      return true;
    default:
      return false;
  }
}

class SndfileDecoder final : public Decoder {
 public:
  explicit SndfileDecoder(std::vector<uint8_t> bytes) : file_(std::move(bytes)) {}

  bool Open(std::string* error) {
    SF_INFO info{};
    if (!OpenHandle(&info)) {
      // With a null handle, sf_strerror reports the error of the failed open.
      if (error) *error = std::string("WAV/AIFF/FLAC: ") + sf_strerror(nullptr);
      return false;
    }
    // A stream with no frames is rejected, so after a successful Open the length is always
    // positive.
    if (!IsSupportedContainer(info.format) || info.channels <= 0 || info.samplerate <= 0 ||
        info.frames <= 0) {
      if (error) *error = "WAV/AIFF/FLAC: no audio data";
      return false;
    }
    format_ = {info.samplerate, info.channels};
    length_ = info.frames;
    return true;
  }

  AudioFormat Format() const override { return format_; }
  int64_t LengthFrames() const override { return length_; }
  int64_t Position() const override { return position_; }

  int64_t Read(float* out, int64_t frames) override {
    // Reads stop at the recorded length: at position 990 of 1000, a request for 64 frames reads
    // 10.
    frames = std::min(frames, length_ - position_);
    if (frames <= 0) return 0;
    const sf_count_t read = sf_readf_float(sndfile_.get(), out, frames);
    if (read <= 0) return 0;
    // The clamp counts samples, so it covers every channel of each frame read.
    ClampToUnit(out, static_cast<size_t>(read * format_.channels));
    position_ += read;
    return read;
  }

  bool Seek(int64_t frame) override {
    // A frame past the end clamps to the length, after which Read returns 0.
    frame = std::clamp<int64_t>(frame, 0, length_);
    if (sf_seek(sndfile_.get(), frame, SEEK_SET) >= 0) {
      position_ = frame;
      return true;
    }
    // A FLAC seek that found no frame (a damaged or cut file) leaves libFLAC's decoder in an
    // error state that refuses every later seek. A fresh handle reads again from the start;
    // the seek itself still reports its failure. Only a damaged file takes this path.
    SF_INFO info{};
    // Position 0 matches where the fresh handle reads from; the return value still reports the
    // failed seek.
    if (OpenHandle(&info)) position_ = 0;
    return false;
  }

 private:
  bool OpenHandle(SF_INFO* info) {
    sndfile_.reset();  // closed first: the two would share the file's cursor
    // Rewinds the memory file so the new handle parses the header from the file's start.
    file_.Seek(0, SEEK_SET);
    SF_VIRTUAL_IO io = {LengthCallback, SeekCallback, ReadCallback, WriteCallback, TellCallback};
    sndfile_.reset(sf_open_virtual(&io, SFM_READ, info, &file_));
    return sndfile_ != nullptr;
  }

  MemoryFile file_;
  std::unique_ptr<SNDFILE, SndfileCloser> sndfile_;
  AudioFormat format_;
  int64_t length_ = 0;
  int64_t position_ = 0;
};

}  // namespace

// On a failed Open this returns null and leaves the reason in `error`.
std::unique_ptr<Decoder> OpenSndfileDecoder(std::vector<uint8_t> bytes, std::string* error) {
  auto decoder = std::make_unique<SndfileDecoder>(std::move(bytes));
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

}  // namespace tw::engine
