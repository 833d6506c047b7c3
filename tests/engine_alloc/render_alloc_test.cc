// The mixing thread must not allocate. This program replaces the global operator new and
// delete to count the calls a thread makes while it renders, which is why it is a program of
// its own. Allocations a C library makes with malloc (inside a decoder's seek, say) are out of
// its reach.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/decode_fixtures.h"

namespace {

thread_local bool t_counting = false;
std::atomic<int64_t> g_news{0};
std::atomic<int64_t> g_deletes{0};

void* Allocate(std::size_t size) {
  if (t_counting) g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (t_counting) g_news.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

void Release(void* p) {
  if (!p) return;
  if (t_counting) g_deletes.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace tw::engine {
namespace {

// What a transition does from its syncs: loop a section, change rates, bring effects in and out.
struct Show {
  Channel mixer;
  std::vector<Channel> sources;
  Effect fade;
};

void LoopBack(const SyncEvent& e) { e.engine->SetPosition(e.channel, Frames(e.user)); }

void Retune(const SyncEvent& e) {
  e.engine->SetRate(e.channel, 40000.0 + static_cast<double>(e.user));
}

void EffectsIn(const SyncEvent& e) {
  auto* show = static_cast<Show*>(e.context);
  show->fade = e.engine->AddVolumeEffect(e.channel, {0.2f, -1.0f, 0.05});
  e.engine->AddHighPass(show->mixer, {});
  e.engine->AddDynamicAmp(e.channel, {});
}

void EffectsOut(const SyncEvent& e) {
  auto* show = static_cast<Show*>(e.context);
  e.engine->SetVolumeEffect(show->fade, {1.0f, -1.0f, 0.02});
  e.engine->RemoveEffect(show->fade);
}

TEST(RenderAllocations, DecodingMixerRendersRealFilesWithoutAllocating) {
  test::TempDir dir;
  const std::vector<int16_t> pcm = test::MakeChirpAndNoise(6 * test::kRate);
  ASSERT_TRUE(test::WriteWav(dir.File("source.wav"), pcm, 2));
  std::vector<std::string> files = {dir.File("source.wav")};
  if (test::HaveProgram("lame") &&
      test::RunQuietly("lame --quiet -b 192 " + dir.File("source.wav") + " " +
                       dir.File("source.mp3"))) {
    files.push_back(dir.File("source.mp3"));
  }
  if (test::HaveProgram("oggenc") &&
      test::RunQuietly("oggenc -Q -o " + dir.File("source.ogg") + " " + dir.File("source.wav"))) {
    files.push_back(dir.File("source.ogg"));
  }
  if (files.size() < 3) std::fprintf(stderr, "lame or oggenc missing: fewer formats rendered\n");

  Engine engine;
  Show show;
  show.mixer = engine.CreateMixer(MixerKind::kDecoding);
  int64_t n = 0;
  for (const std::string& file : files) {
    std::string error;
    const Channel s = engine.CreateStream(file, StreamKind::kDecode, &error);
    ASSERT_TRUE(s) << error;
    show.sources.push_back(s);
    engine.SetRate(s, 43000.0 + 1000.0 * static_cast<double>(n));
    engine.AddSource(show.mixer, s);
    // Loop 1.5 s back from 3 s, so every source seeks again and again.
    engine.SetPositionSync(s, Frames(3 * test::kRate), SyncMode::kPermanent, &LoopBack,
                           3 * test::kRate / 2);
    for (int64_t k = 0; k < 20; ++k) {
      const int64_t frame = 12345 * (k + 1) + 777 * n;
      engine.SetPositionSync(s, Frames(frame), SyncMode::kPermanent, &Retune, 3 * k + n);
      engine.SetPositionSync(s, Frames(frame + 5000), SyncMode::kPermanent,
                             k % 2 ? &EffectsOut : &EffectsIn, 0, &show);
    }
    ++n;
  }

  // The counter sees this thread's calls (a sanitizer's own operator new would hide them).
  t_counting = true;
  ::operator delete(::operator new(64));
  t_counting = false;
  ASSERT_EQ(g_news.exchange(0), 1);
  ASSERT_EQ(g_deletes.exchange(0), 1);

  std::vector<float> out(1024 * 2);
  t_counting = true;
  int64_t rendered = 0;
  for (int block = 0; block < 400; ++block) {
    rendered += engine.RenderDecoding(show.mixer, out.data(), 1024);
  }
  t_counting = false;
  EXPECT_EQ(rendered, 400 * 1024);
  EXPECT_EQ(g_news.load(), 0);
  EXPECT_EQ(g_deletes.load(), 0);
  // The loops really ran: every source is still inside its first 3 s.
  for (const Channel s : show.sources) EXPECT_LE(engine.Position(s).value, 3 * test::kRate + 2);
}

}  // namespace
}  // namespace tw::engine
