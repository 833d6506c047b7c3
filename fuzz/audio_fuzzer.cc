// Audio files of every kind the engine opens (MPEG layers 1-3, Ogg Vorbis, WAV, AIFF), as
// damaged, cut or forged as they come: opening either refuses with a message or gives a
// stream that reads to its end, seeks and reads again, within bounds, without a crash.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

std::string TempFile() {
  char pattern[] = "/tmp/tw-audio-fuzz-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  close(fd);
  return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tw::engine;
  static Engine* engine = [] {
    auto* e = new Engine();
    if (!e->Start(OutputChoice::kNone).ok()) std::abort();
    return e;
  }();
  static const std::string path = TempFile();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  std::string error;
  const Channel stream = engine->CreateStream(path, StreamKind::kDecode, &error);
  if (!stream) {
    if (error.empty()) std::abort();
    return 0;
  }
  const int64_t length = engine->Length(stream).value;
  if (length < 0 || engine->SampleRate(stream) <= 0) std::abort();
  std::vector<float> block(2 * 4096);
  // A forged header may promise hours; what is read is bounded by the length either way.
  int64_t total = 0;
  for (int64_t got; (got = engine->ReadFrames(stream, block.data(), 4096)) > 0;) {
    total += got;
    if (total > length) std::abort();
    for (int64_t i = 0; i < 2 * got; ++i) {
      if (!std::isfinite(block[static_cast<size_t>(i)])) std::abort();
    }
    if (total > 20 * 44100) break;
  }
  engine->SetPosition(stream, Frames(length / 2));
  (void)engine->ReadFrames(stream, block.data(), 4096);
  engine->Free(stream);
  engine->CollectGarbage();
  return 0;
}
