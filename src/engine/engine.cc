#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio_file_writer.h"
#include "engine/encoder_sink.h"
#include "engine/engine_command.h"
#include "engine/output_device.h"
#include "engine/sinc_resampler.h"
#include "engine/spectrum_analyzer.h"
#include "engine/stream.h"

namespace tw::engine {
namespace {

// The engine whose render domain this thread holds, and whether this thread is the output's.
thread_local const Engine* t_domain_owner = nullptr;
thread_local bool t_realtime = false;

class DomainScope {
 public:
  DomainScope(const Engine* engine, bool realtime)
      : previous_(t_domain_owner), previous_realtime_(t_realtime) {
    t_domain_owner = engine;
    t_realtime = realtime;
  }
  ~DomainScope() {
    t_domain_owner = previous_;
    t_realtime = previous_realtime_;
  }

 private:
  const Engine* previous_;
  bool previous_realtime_;
};

constexpr size_t kQueueCapacity = 4096;

}  // namespace

Engine::Engine()
    : queue_(std::make_unique<CommandQueue<Command>>(kQueueCapacity)),
      analyzer_(std::make_unique<SpectrumAnalyzer>()) {
  // The resampler's table is built on first use (a few ms): here, not on a mixing thread.
  SincResampler::PhaseGain(0);
}

Engine::~Engine() {
  StopOutput();
  {
    std::lock_guard<std::mutex> lock(encoders_mutex_);
    for (auto& [key, sink] : encoders_) sink->Finish(nullptr);
    encoders_.clear();
  }
  std::lock_guard<std::mutex> domain(domain_);
  DomainScope scope(this, false);
  DrainLocked();
  std::vector<ChannelObject*> live;
  {
    std::lock_guard<std::mutex> lock(table_.mutex());
    live = table_.Live();
  }
  for (ChannelObject* object : live) FreeLocked(object);
  std::lock_guard<std::mutex> lock(table_.mutex());
  table_.Collect();
}

StartResult Engine::Start(OutputChoice output) {
  StartResult result;
  for (int phase :
       {0, SincResampler::kPhases / 4, SincResampler::kPhases / 2, SincResampler::kPhases}) {
    if (std::abs(SincResampler::PhaseGain(phase) - 1.0) > 1e-4) {
      result.failed = EngineComponent::kResampler;
      result.message = "the resampler's kernel is not normalised";
      return result;
    }
  }
  if (!analyzer_->ok()) {
    result.failed = EngineComponent::kSpectrum;
    result.message = "the FFT plan cannot be made";
    return result;
  }
  if (!Mp3EncoderAvailable()) {
    result.failed = EngineComponent::kEncoder;
    result.message = "the MP3 encoder cannot be initialized";
    return result;
  }
  if (output == OutputChoice::kFromEnvironment) {
    const char* env = std::getenv("TUNEWRIGHT_AUDIO");
    output = env && std::strcmp(env, "null") == 0 ? OutputChoice::kNull : OutputChoice::kDevice;
  }
  if (output == OutputChoice::kNone || output_) return result;
  std::unique_ptr<OutputDevice> device =
      output == OutputChoice::kNull ? MakeNullOutput() : MakeSdlOutput();
  // The flag goes up first: from the first pull on, changes must go through the queue.
  output_running_ = true;
  std::string error;
  if (!device->Start([this](float* out, int64_t frames) { PullOutput(out, frames); }, &error)) {
    output_running_ = false;
    result.failed = EngineComponent::kOutput;
    result.message = error;
    return result;
  }
  output_ = std::move(device);
  running_output_ = output;
  return result;
}

void Engine::StopOutput() {
  if (!output_) return;
  output_->Stop();
  output_.reset();
  output_running_ = false;
  running_output_ = OutputChoice::kNone;
}

int64_t Engine::OutputUnderruns() const {
  return contended_blocks_.load() + (output_ ? output_->Underruns() : 0);
}

bool Engine::OnMixingThread() const { return t_domain_owner == this; }

void Engine::PullOutput(float* out, int64_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  if (OnMixingThread()) return;
  if (!domain_.try_lock()) {
    contended_blocks_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  {
    DomainScope scope(this, output_running_.load());
    DrainLocked();
    for (int64_t done = 0; done < frames;) {
      const int64_t n = std::min(frames - done, Mixer::kChunkFrames);
      for (Mixer*& mixer : top_level_) {
        if (!mixer || mixer->state != PlayState::kPlaying) continue;
        const int64_t played = mixer->Render(*this, pull_scratch_.data(), n);
        float* dst = out + 2 * done;
        for (int64_t k = 0; k < 2 * played; ++k) dst[k] += pull_scratch_[k];
      }
      done += n;
    }
    for (Mixer* mixer : top_level_) {
      if (mixer) PublishLocked(mixer);
    }
  }
  domain_.unlock();
}

Channel Engine::CreateStream(const std::string& path, StreamKind kind, std::string* error) {
  if (OnMixingThread() && t_realtime) {
    if (error) *error = "streams cannot be opened on the output thread";
    return Channel{};
  }
  std::unique_ptr<Decoder> decoder = OpenDecoder(path, error);
  if (!decoder) return Channel{};
  return CreateStream(std::move(decoder), kind);
}

Channel Engine::CreateStream(std::unique_ptr<Decoder> decoder, StreamKind kind) {
  if (!decoder || (OnMixingThread() && t_realtime)) return Channel{};
  auto stream = std::make_unique<Stream>(std::move(decoder), kind);
  Mixer* bus = nullptr;
  if (kind == StreamKind::kPlayable) {
    stream->bus = std::make_unique<Mixer>(MixerKind::kPlaying, /*solo=*/true);
    bus = stream->bus.get();
    bus->AddSource(stream.get());
  }
  return RegisterObject(std::move(stream), bus);
}

Channel Engine::CreateMixer(MixerKind kind) {
  if (OnMixingThread() && t_realtime) return Channel{};
  auto mixer = std::make_unique<Mixer>(kind, /*solo=*/false);
  Mixer* top = kind == MixerKind::kPlaying ? mixer.get() : nullptr;
  return RegisterObject(std::move(mixer), top);
}

Channel Engine::RegisterObject(std::unique_ptr<ChannelObject> object, Mixer* top_level) {
  CollectGarbage();
  Channel handle;
  {
    std::lock_guard<std::mutex> lock(table_.mutex());
    handle = table_.Register(std::move(object));
  }
  if (handle && top_level) {
    Command command;
    command.op = Command::Op::kRegisterTopLevel;
    command.target = handle;
    if (!Submit(command)) {
      Free(handle);
      return Channel{};
    }
  }
  return handle;
}

bool Engine::Free(Channel channel) {
  if (OnMixingThread()) {
    const ChannelObject* object = table_.Lookup(channel);
    if (object && object->type() == ChannelObject::Type::kMixer &&
        static_cast<const Mixer*>(object)->encoding.load()) {
      return false;
    }
  } else {
    std::unique_ptr<EncoderSink> sink;
    {
      std::lock_guard<std::mutex> lock(encoders_mutex_);
      auto it = encoders_.find(channel.value);
      if (it != encoders_.end()) {
        sink = std::move(it->second);
        encoders_.erase(it);
      }
    }
    if (sink) sink->Finish(nullptr);
  }
  Command command;
  command.op = Command::Op::kFree;
  command.target = channel;
  const bool ok = Submit(command);
  if (!OnMixingThread()) CollectGarbage();
  return ok;
}

void Engine::CollectGarbage() {
  // A freed object may still be under the renderer's feet (a sync that frees its own stream
  // returns into that stream's dispatch), so garbage goes only while nobody renders.
  // Only the detaching holds the domain: waiting for the table mutex or deleting decoders and
  // file buffers under it would make the output find the domain taken and play silence.
  if (OnMixingThread() || !domain_.try_lock()) return;
  ChannelObject* garbage = table_.DetachGarbage();
  domain_.unlock();
  if (!garbage) return;
  {
    std::lock_guard<std::mutex> lock(table_.mutex());
    table_.ReleaseSlots(garbage);
  }
  ChannelTable::Delete(garbage);
}

bool Engine::Submit(const Command& command) {
  if (OnMixingThread()) return Apply(command);
  if (output_running_.load()) {
    Command queued = command;
    queued.queued = true;
    {
      std::lock_guard<std::mutex> lock(table_.mutex());
      ChannelObject* target = table_.Lookup(command.target);
      if (!target || !Preview(target, command)) return false;
      // A source a mixer is about to take counts the command too: it reads as playing from now
      // on, and a direct read of it waits until the mixer has it (and then refuses).
      ChannelObject* source = nullptr;
      if (command.op == Command::Op::kAddSource) {
        source = table_.Lookup(command.other);
        if (!source || source->type() != ChannelObject::Type::kStream ||
            static_cast<Stream*>(source)->kind() != StreamKind::kDecode) {
          return false;
        }
        source->pending.fetch_add(1);
        source->shown_state.store(static_cast<int>(PlayState::kPlaying));
      }
      target->pending.fetch_add(1);
      if (queue_->Push(queued)) return true;
      target->pending.fetch_sub(1);
      if (source) source->pending.fetch_sub(1);
    }
  }
  // No output runs (nothing to disturb), or the queue is full: apply it here, in order.
  std::lock_guard<std::mutex> lock(domain_);
  DomainScope scope(this, false);
  DrainLocked();
  return Apply(command);
}

void Engine::DrainLocked() {
  Command command;
  while (queue_->Pop(&command)) {
    Apply(command);
    if (!command.queued) continue;
    if (ChannelObject* object = table_.Lookup(command.target)) SettleLocked(object);
    if (command.op != Command::Op::kAddSource) continue;
    if (ChannelObject* source = table_.Lookup(command.other)) SettleLocked(source);
  }
}

void Engine::SettleLocked(ChannelObject* object) {
  // Published before the count drops: a thread that finds it at zero (a direct read) finds the
  // mixing thread done with the object.
  PublishLocked(object, /*own_pending=*/1);
  object->pending.fetch_sub(1);
}

void Engine::PublishLocked(ChannelObject* object, int own_pending) {
  if (object->type() == ChannelObject::Type::kMixer) {
    auto* mixer = static_cast<Mixer*>(object);
    if (mixer->solo()) {
      if (Stream* s = mixer->SourceAt(0)) PublishLocked(s);
      return;
    }
    if (mixer->pending.load(std::memory_order_relaxed) <= own_pending) {
      mixer->shown_position.store(mixer->position, std::memory_order_relaxed);
      mixer->shown_state.store(static_cast<int>(mixer->state), std::memory_order_relaxed);
    }
    for (int i = 0; i < Mixer::kMaxSources; ++i) {
      if (Stream* s = mixer->SourceAt(i)) PublishLocked(s);
    }
    return;
  }
  auto* stream = static_cast<Stream*>(object);
  if (stream->pending.load(std::memory_order_relaxed) > own_pending) return;
  stream->shown_position.store(stream->PositionFrames(), std::memory_order_relaxed);
  stream->shown_rate.store(stream->Rate(), std::memory_order_relaxed);
  PlayState state = PlayState::kStopped;
  if (stream->bus) {
    state = stream->bus->state;
  } else if (stream->owner && !stream->Ended()) {
    state = PlayState::kPlaying;
  }
  stream->shown_state.store(static_cast<int>(state), std::memory_order_relaxed);
}

void Engine::RegisterTopLevelLocked(Mixer* mixer) {
  for (Mixer*& slot : top_level_) {
    if (!slot) {
      slot = mixer;
      return;
    }
  }
}

void Engine::FreeLocked(ChannelObject* object) {
  if (!object || object->dead) return;
  Mixer* top = nullptr;
  if (object->type() == ChannelObject::Type::kStream) {
    auto* stream = static_cast<Stream*>(object);
    if (stream->bus) {
      top = stream->bus.get();
    } else if (stream->owner) {
      stream->owner->RemoveSource(stream);
    }
  } else {
    auto* mixer = static_cast<Mixer*>(object);
    top = mixer;
    for (int i = 0; i < Mixer::kMaxSources; ++i) {
      Stream* s = mixer->SourceAt(i);
      if (!s) continue;
      mixer->RemoveSource(s);
      FreeLocked(s);
    }
    mixer->state = PlayState::kStopped;
  }
  for (Mixer*& slot : top_level_) {
    if (slot == top) slot = nullptr;
  }
  object->shown_state.store(static_cast<int>(PlayState::kStopped));
  table_.Retire(object);
}

void Engine::RunExclusive(void (*fn)(void*), void* context) {
  if (OnMixingThread()) {
    fn(context);
    return;
  }
  std::lock_guard<std::mutex> lock(domain_);
  DomainScope scope(this, false);
  DrainLocked();
  fn(context);
  for (Mixer* mixer : top_level_) {
    if (mixer) PublishLocked(mixer);
  }
}

void Engine::ReleaseEndedSource(Stream* stream) { FreeLocked(stream); }

int64_t Engine::RenderDecoding(Channel mixer_handle, float* out, int64_t frames) {
  if (frames <= 0 || !out) return 0;
  if (OnMixingThread()) {
    std::fill(out, out + 2 * frames, 0.0f);
    return 0;
  }
  int64_t played = 0;
  {
    std::lock_guard<std::mutex> lock(domain_);
    DomainScope scope(this, false);
    DrainLocked();
    ChannelObject* object = table_.Lookup(mixer_handle);
    auto* mixer = object && object->type() == ChannelObject::Type::kMixer
                      ? static_cast<Mixer*>(object)
                      : nullptr;
    if (!mixer || mixer->kind() != MixerKind::kDecoding) {
      std::fill(out, out + 2 * frames, 0.0f);
      return 0;
    }
    played = mixer->Render(*this, out, frames);
    PublishLocked(mixer);
  }
  if (played > 0) {
    std::lock_guard<std::mutex> lock(encoders_mutex_);
    auto it = encoders_.find(mixer_handle.value);
    if (it != encoders_.end()) it->second->Push(out, played);
  }
  // A render's syncs free the songs that ended and open the next ones on this thread, and while
  // it pulls block after block no other thread finds the domain free to collect them: without
  // this a long render would hold every song it played, up to the table's capacity.
  CollectGarbage();
  return played;
}

int64_t Engine::ReadDirectLocked(Channel stream_handle, float* out, int64_t frames) {
  ChannelObject* object = table_.Lookup(stream_handle);
  if (!object || object->type() != ChannelObject::Type::kStream) return 0;
  auto* stream = static_cast<Stream*>(object);
  if (stream->kind() != StreamKind::kDecode || stream->taken.load() || stream->dead) return 0;
  const int64_t read = stream->ReadDirect(out, frames);
  if (stream->pending.load() == 0) stream->shown_position.store(stream->PositionFrames());
  return read;
}

int64_t Engine::ReadFrames(Channel stream_handle, float* out, int64_t frames) {
  if (frames <= 0 || !out) return 0;
  if (OnMixingThread()) return t_realtime ? 0 : ReadDirectLocked(stream_handle, out, frames);
  if (!output_running_.load()) {
    // Nothing real-time to disturb: holding the domain keeps any other change to the stream
    // from interleaving with the read.
    std::lock_guard<std::mutex> domain(domain_);
    DomainScope scope(this, false);
    DrainLocked();
    return ReadDirectLocked(stream_handle, out, frames);
  }
  // The output must not find the domain taken for a whole decode, so the read holds only the
  // table mutex: it keeps the stream from being deleted, and no change can be queued for it
  // meanwhile. Changes queued before (a seek just made, a mixer taking the stream) are applied
  // first; only then does the output thread leave the stream alone.
  std::unique_lock<std::mutex> lock(table_.mutex());
  const ChannelObject* object = table_.Lookup(stream_handle);
  if (object && object->pending.load() != 0) {
    lock.unlock();
    {
      std::lock_guard<std::mutex> domain(domain_);
      DomainScope scope(this, false);
      DrainLocked();
    }
    lock.lock();
    object = table_.Lookup(stream_handle);
    if (object && object->pending.load() != 0) return 0;  // another thread keeps changing it
  }
  return ReadDirectLocked(stream_handle, out, frames);
}

int64_t Engine::ReadFrames16(Channel stream, int16_t* out, int64_t frames) {
  if (frames <= 0 || !out) return 0;
  float block[2048 * 2];
  int64_t done = 0;
  while (done < frames) {
    const int64_t n = ReadFrames(stream, block, std::min<int64_t>(2048, frames - done));
    if (n <= 0) break;
    // Scaling by 32768 and saturating gives 16-bit sources back bit for bit.
    for (int64_t i = 0; i < 2 * n; ++i) {
      out[2 * done + i] =
          static_cast<int16_t>(std::clamp(std::lrint(block[i] * 32768.0f), -32768L, 32767L));
    }
    done += n;
  }
  return done;
}

bool Engine::Spectrum(Channel mixer_handle, std::array<float, 1024>* magnitudes) {
  if (!magnitudes || OnMixingThread()) return false;
  std::array<float, SpectrumAnalyzer::kSize> samples;
  {
    std::lock_guard<std::mutex> lock(table_.mutex());
    ChannelObject* object = table_.Lookup(mixer_handle);
    if (!object || object->type() != ChannelObject::Type::kMixer) return false;
    if (!static_cast<Mixer*>(object)->spectrum.Latest(samples.data(), SpectrumAnalyzer::kSize)) {
      return false;
    }
  }
  return analyzer_->Analyze(samples.data(), magnitudes);
}

bool Engine::StartEncoder(Channel mixer_handle, EncoderFormat format, const std::string& path,
                          std::string* error) {
  if (OnMixingThread()) {
    if (error) *error = "an encoder cannot be started inside a sync";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(table_.mutex());
    ChannelObject* object = table_.Lookup(mixer_handle);
    if (!object || object->type() != ChannelObject::Type::kMixer ||
        static_cast<Mixer*>(object)->kind() != MixerKind::kDecoding) {
      if (error) *error = "an encoder needs a decoding mixer";
      return false;
    }
  }
  std::unique_ptr<EncoderSink> sink = EncoderSink::Open(format, path, error);
  if (!sink) return false;
  std::unique_ptr<EncoderSink> previous;
  {
    std::lock_guard<std::mutex> lock(encoders_mutex_);
    previous = std::move(encoders_[mixer_handle.value]);
    encoders_[mixer_handle.value] = std::move(sink);
  }
  if (previous) previous->Finish(nullptr);
  SetEncodingFlag(mixer_handle, true);
  return true;
}

bool Engine::StopEncoder(Channel mixer_handle, std::string* error) {
  if (OnMixingThread()) return false;
  std::unique_ptr<EncoderSink> sink;
  {
    std::lock_guard<std::mutex> lock(encoders_mutex_);
    auto it = encoders_.find(mixer_handle.value);
    if (it == encoders_.end()) {
      if (error) *error = "no encoder runs on this mixer";
      return false;
    }
    sink = std::move(it->second);
    encoders_.erase(it);
  }
  SetEncodingFlag(mixer_handle, false);
  return sink->Finish(error);
}

void Engine::SetEncodingFlag(Channel mixer_handle, bool encoding) {
  std::lock_guard<std::mutex> lock(table_.mutex());
  ChannelObject* object = table_.Lookup(mixer_handle);
  if (object && object->type() == ChannelObject::Type::kMixer) {
    static_cast<Mixer*>(object)->encoding.store(encoding);
  }
}

}  // namespace tw::engine
