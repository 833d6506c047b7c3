/*
 * Fixed table of 1024 slots handing out 64-bit handles: the slot's generation in the high word,
 * index + 1 in the low word, so a low word of 0 resolves to nothing. An object moves from Register
 * through Lookup to Retire, which bumps the generation and pushes it on a lock-free stack;
 * DetachGarbage, ReleaseSlots and Delete then free its slot and memory, in that order.
 */
#include "engine/channel_table.h"

namespace tw::engine {

ChannelTable::ChannelTable() {
  free_.reserve(kCapacity);
  // Pushed in reverse so back() yields index 0 first; the first handle has low word 1.
  for (int i = kCapacity - 1; i >= 0; --i) free_.push_back(i);
}

ChannelTable::~ChannelTable() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Retired objects are released and deleted first, so the loop below meets only slots still
  // holding live objects and nothing is deleted twice.
  Collect();
  for (Slot& slot : slots_) delete slot.object.exchange(nullptr);
}

Channel ChannelTable::Register(std::unique_ptr<ChannelObject> object) {
  if (free_.empty()) return Channel{};
  const int index = free_.back();
  free_.pop_back();
  Slot& slot = slots_[index];
  const uint32_t generation = slot.generation.load(std::memory_order_relaxed);
  // Generation 1, index 0 gives 0x0000000100000001.
  const Channel handle{(static_cast<uint64_t>(generation) << 32) |
                       static_cast<uint64_t>(index + 1)};
  object->handle = handle;
  // The release store publishes the handle written into the object to Lookup's acquire load.
  slot.object.store(object.release(), std::memory_order_release);
  return handle;
}

ChannelObject* ChannelTable::Lookup(Channel handle) const {
  const int index = IndexOf(handle);
  // A null handle has low word 0, giving index -1, rejected here.
  if (index < 0 || index >= kCapacity) return nullptr;
  const Slot& slot = slots_[index];
  if (slot.generation.load(std::memory_order_acquire) !=
      static_cast<uint32_t>(handle.value >> 32)) {
    return nullptr;
  }
  return slot.object.load(std::memory_order_acquire);
}

void ChannelTable::Retire(ChannelObject* object) {
  object->dead = true;
  const int index = IndexOf(object->handle);
  uint32_t next = slots_[index].generation.load(std::memory_order_relaxed) + 1;
  // The wrap skips 0, keeping generations in the same non-zero range as the initial 1.
  if (next == 0) next = 1;
  slots_[index].generation.store(next, std::memory_order_release);
  ChannelObject* head = garbage_.load(std::memory_order_relaxed);
  // On a failed exchange head is reloaded, so next_garbage is rewritten before each retry.
  do {
    object->next_garbage = head;
  } while (!garbage_.compare_exchange_weak(head, object, std::memory_order_release,
                                           std::memory_order_relaxed));
}

ChannelObject* ChannelTable::DetachGarbage() {
  // The whole list is taken in one exchange; objects retired afterwards start a new list.
  return garbage_.exchange(nullptr, std::memory_order_acquire);
}

void ChannelTable::ReleaseSlots(ChannelObject* garbage) {
  for (ChannelObject* object = garbage; object; object = object->next_garbage) {
    const int index = IndexOf(object->handle);
    slots_[index].object.store(nullptr, std::memory_order_release);
    // The index is reused with the generation Retire already bumped, so old handles still miss.
    free_.push_back(index);
  }
}

void ChannelTable::Delete(ChannelObject* garbage) {
  while (garbage) {
    ChannelObject* next = garbage->next_garbage;
    // next is read before the delete, which frees the node holding it.
    delete garbage;
    garbage = next;
  }
}

void ChannelTable::Collect() {
  ChannelObject* garbage = DetachGarbage();
  ReleaseSlots(garbage);
  Delete(garbage);
}

std::vector<ChannelObject*> ChannelTable::Live() const {
  std::vector<ChannelObject*> live;
  for (const Slot& slot : slots_) {
    ChannelObject* object = slot.object.load(std::memory_order_acquire);
    // Retired objects still sit in their slots until ReleaseSlots, so they are skipped here.
    if (object && !object->dead) live.push_back(object);
  }
  return live;
}

}  // namespace tw::engine
