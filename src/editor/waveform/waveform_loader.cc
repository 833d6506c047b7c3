#include "editor/waveform/waveform_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/decoder.h"
#include "engine/format_sniffer.h"
#include "engine/memory_file.h"

namespace tw {
namespace {

// Decoded and published at a time: short enough that Cancel is answered within a few
// milliseconds and the picture grows smoothly, a multiple of the pyramid's base.
constexpr int64_t kPieceFrames = 64 * PeakPyramid::kBaseFrames;
static_assert(SongSamples::kChunkFrames % kPieceFrames == 0);

// The samples are held whole (10.6 MB a minute): a bound on what one song may take, far above
// any DJ set recording.
constexpr int64_t kMaxMinutes = 180;

int16_t ToSample(float s) {
  // As the engine's 16-bit reads: a 16-bit source comes back bit for bit.
  return static_cast<int16_t>(std::clamp(std::lrint(s * 32768.0f), -32768L, 32767L));
}

// WAV and AIFF decode at disk speed; a second decoder would only hold a second copy. FLAC,
// like the lossy formats, costs real work per frame.
bool WorthASecondThread(const std::string& path) {
  std::vector<uint8_t> head;
  if (!engine::ReadFileStart(path, 64 * 1024, &head, nullptr)) return false;
  const engine::ContainerFormat format = engine::SniffFormat(head.data(), head.size());
  return format == engine::ContainerFormat::kMpegAudio ||
         format == engine::ContainerFormat::kOggVorbis || format == engine::ContainerFormat::kFlac;
}

}  // namespace

WaveformLoader::WaveformLoader(std::string path, int threads)
    : path_(std::move(path)), threads_(std::max(threads, 1)) {
  thread_ = std::thread([this] { Run(); });
}

WaveformLoader::~WaveformLoader() {
  Cancel();
  Wait();
}

WaveformLoadReport WaveformLoader::Report() const {
  std::lock_guard lock(mutex_);
  return report_;
}

void WaveformLoader::Wait() {
  if (thread_.joinable()) thread_.join();
}

void WaveformLoader::Finish(WaveformLoadReport::State state, std::string message) {
  std::lock_guard lock(mutex_);
  report_.state = state;
  report_.message = std::move(message);
}

void WaveformLoader::Run() {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path_, ignored)) {
    Finish(WaveformLoadReport::State::kFailed, "File " + path_ + " does not exist");
    return;
  }
  std::string error;
  std::unique_ptr<engine::Decoder> decoder = engine::OpenDecoder(path_, &error);
  if (!decoder) {
    Finish(WaveformLoadReport::State::kFailed, "Cannot decode " + error);
    return;
  }
  if (cancel_.load(std::memory_order_relaxed)) {
    Finish(WaveformLoadReport::State::kCancelled, {});
    return;
  }
  const engine::AudioFormat format = decoder->Format();
  const int64_t frames = decoder->LengthFrames();
  if (format.sample_rate <= 0 || format.channels <= 0 || frames <= 0) {
    Finish(WaveformLoadReport::State::kFailed, "Cannot decode " + path_ + ": no audio frames");
    return;
  }
  if (frames > kMaxMinutes * 60 * int64_t{format.sample_rate}) {
    Finish(WaveformLoadReport::State::kFailed,
           path_ + " is longer than " + std::to_string(kMaxMinutes) + " minutes");
    return;
  }
  auto samples = std::make_shared<SongSamples>(frames, format.sample_rate);
  {
    std::lock_guard lock(mutex_);
    report_.samples = samples;
  }
  std::vector<std::thread> helpers;
  if (threads_ > 1 && samples->ChunkCount() > 1 && WorthASecondThread(path_)) {
    for (int i = 1; i < threads_; ++i) {
      helpers.emplace_back([this, samples] {
        // A helper that cannot open its own decoder leaves its chunks to the others.
        if (auto own = engine::OpenDecoder(path_)) DecodeChunks(*own, *samples);
      });
    }
  }
  DecodeChunks(*decoder, *samples);
  for (std::thread& helper : helpers) helper.join();
  decoder.reset();
  if (cancel_.load(std::memory_order_relaxed)) {
    Finish(WaveformLoadReport::State::kCancelled, {});
    return;
  }
  samples->Finish();
  Finish(WaveformLoadReport::State::kDone,
         !damaged_.load(std::memory_order_relaxed)
             ? std::string()
             : "Decoding of " + path_ + " stopped early; the rest is silent");
}

void WaveformLoader::DecodeChunks(engine::Decoder& decoder, SongSamples& samples) {
  const int channels = decoder.Format().channels;
  std::vector<float> piece(static_cast<size_t>(kPieceFrames * channels));
  while (!cancel_.load(std::memory_order_relaxed)) {
    const int chunk = next_chunk_.fetch_add(1, std::memory_order_relaxed);
    if (chunk >= samples.ChunkCount()) break;
    const int64_t begin = samples.ChunkBegin(chunk);
    const int64_t end = samples.ChunkEnd(chunk);
    int64_t at = begin;
    bool failed = !decoder.Seek(begin);
    while (!failed && at < end) {
      if (cancel_.load(std::memory_order_relaxed)) return;
      int64_t got = 0;
      const int64_t want = std::min(kPieceFrames, end - at);
      while (got < want) {
        const int64_t n = decoder.Read(piece.data() + got * channels, want - got);
        if (n <= 0) break;
        got += n;
      }
      int16_t* out = samples.MutableData() + 2 * at;
      for (int64_t i = 0; i < got; ++i) {
        const float* in = piece.data() + i * channels;
        out[2 * i] = ToSample(in[0]);
        out[2 * i + 1] = ToSample(channels > 1 ? in[1] : in[0]);
      }
      at += got;
      failed = got < want;
      if (!failed) samples.PublishChunk(chunk, at - begin);
    }
    if (failed) {
      // A cut or damaged file: the rest of the chunk is silence, and said so.
      std::fill(samples.MutableData() + 2 * at, samples.MutableData() + 2 * end, int16_t{0});
      samples.PublishChunk(chunk, end - begin);
      damaged_.store(true, std::memory_order_relaxed);
    }
  }
}

}  // namespace tw
