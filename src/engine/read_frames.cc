/*
 * Reads a clamped range of frames from a decoder as interleaved floats, and builds the mono and
 * 16-bit forms from that one read. ReadFramesFloat seeks, then calls Read until the count is
 * reached or the decoder gives nothing more. The other two read into a scratch vector and convert
 * it.
 */
#include "engine/read_frames.h"

#include <algorithm>
#include <cmath>

namespace tw::engine {

int64_t ReadFramesFloat(Decoder& decoder, int64_t start, int64_t count, std::vector<float>* out) {
  const int64_t length = decoder.LengthFrames();
  // Both ends are clamped to the stream: with length 1000, start 900 and count 500, 100 frames are
  // read.
  start = std::clamp<int64_t>(start, 0, length);
  count = std::clamp<int64_t>(count, 0, length - start);
  const int channels = decoder.Format().channels;
  out->assign(static_cast<size_t>(count * channels), 0.0f);
  // A failed seek leaves `out` empty and reports 0 frames, the same as an empty range.
  if (count == 0 || !decoder.Seek(start)) {
    out->clear();
    return 0;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t got = decoder.Read(out->data() + done * channels, count - done);
    // A short read is retried for the rest; zero or a negative result means the stream ended, and
    // the resize below drops the unfilled tail.
    if (got <= 0) break;
    done += got;
  }
  out->resize(static_cast<size_t>(done * channels));
  return done;
}

int64_t AppendMonoFloat(Decoder& decoder, int64_t start, int64_t count, std::vector<float>* mono) {
  const int channels = decoder.Format().channels;
  if (channels <= 0) return 0;
  std::vector<float> samples;
  const int64_t done = ReadFramesFloat(decoder, start, count, &samples);
  mono->reserve(mono->size() + static_cast<size_t>(done));
  for (int64_t i = 0; i < done; ++i) {
    float sum = 0;
    // The mean of the channels, e.g. stereo 0.5 and -0.1 give 0.2.
    for (int c = 0; c < channels; ++c) sum += samples[static_cast<size_t>(i * channels + c)];
    mono->push_back(sum / static_cast<float>(channels));
  }
  return done;
}

int64_t ReadFramesInt16(Decoder& decoder, int64_t start, int64_t count, std::vector<int16_t>* out) {
  std::vector<float> samples;
  const int64_t done = ReadFramesFloat(decoder, start, count, &samples);
  out->resize(samples.size());
  // Scaling by 32768 and saturating gives 16-bit sources back bit for bit.
  std::transform(samples.begin(), samples.end(), out->begin(), [](float s) {
    // 1.0 would round to 32768 and saturates to 32767; -1.0 gives -32768.
    return static_cast<int16_t>(std::clamp(std::lrint(s * 32768.0f), -32768L, 32767L));
  });
  return done;
}

}  // namespace tw::engine
