#ifndef TUNEWRIGHT_ENGINE_AUDIO_FILE_WRITER_H_
#define TUNEWRIGHT_ENGINE_AUDIO_FILE_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>

namespace tw::engine {

// Writes 44100 Hz stereo float frames to an audio file. Used from one thread.
class AudioFileWriter {
 public:
  virtual ~AudioFileWriter() = default;
  // False (with error() set) when writing failed; later calls keep failing.
  virtual bool Write(const float* stereo, int64_t frames) = 0;
  // Completes and closes the file; false when that or any earlier write failed.
  virtual bool Finish() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// MP3, 320 kbit/s constant bit rate, plain stereo, with an Info tag that records the encoder's
// delay and padding so decoders can restore the exact length. Null with a message when the file
// cannot be created.
std::unique_ptr<AudioFileWriter> OpenMp3Writer(const std::string& path, std::string* error);
// The same MP3 stream, encoded on several threads: the audio is cut into segments of
// `segment_frames` MP3 frames (1152 samples each), each encoded on its own with a few frames
// of the audio before and after it, which warm the encoder up and are dropped again, so the
// joined frames follow each other as one encoder's would. The bit reservoir stays off, since
// a frame may not borrow from one encoded elsewhere. One Info tag in front records the whole
// stream's length, delay and padding. `threads` 0 means one per core (at most 16); at most
// `threads` + 2 segments are held at once, so Write waits while the encoders are behind.
inline constexpr int kMp3SegmentFrames = 512;
std::unique_ptr<AudioFileWriter> OpenParallelMp3Writer(const std::string& path, std::string* error,
                                                       int threads = 0,
                                                       int segment_frames = kMp3SegmentFrames);
// Whether the MP3 encoder initialises with the settings above (the engine's start-up check).
bool Mp3EncoderAvailable();
// The largest file size (less 8) the 32-bit fields of a RIFF header can give.
inline constexpr uint64_t kRiffSizeLimit = 0xFFFFFFFFu;
// 16-bit PCM WAV, clipped at full scale. A file whose RIFF size would pass `riff_size_limit`
// becomes RF64, which libsndfile and most players read; the limit is for tests.
std::unique_ptr<AudioFileWriter> OpenWavWriter(const std::string& path, std::string* error,
                                               uint64_t riff_size_limit = kRiffSizeLimit);

}  // namespace tw::engine

#endif  // TUNEWRIGHT_ENGINE_AUDIO_FILE_WRITER_H_
