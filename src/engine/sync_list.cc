/*
 * Keeps the syncs armed on one stream in a fixed array and answers every lookup by a linear scan.
 * Lookups take a (frame, order) or order cursor, so a caller can step through due entries one at a
 * time while entries are added or removed between steps.
 */
#include "engine/sync_list.h"

namespace tw::engine {

bool SyncList::Add(const Entry& entry) {
  if (count_ >= kCapacity) return false;
  entries_[count_] = entry;
  // next_order_ only grows, so orders stay unique after removals, and a later-armed sync sorts
  // after earlier ones at the same frame.
  entries_[count_].order = next_order_++;
  ++count_;
  return true;
}

bool SyncList::Remove(uint64_t id) {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].id != id) continue;
    // Shifting keeps the remaining entries in arming order, but a pointer returned earlier may now
    // see a different entry.
    for (int j = i + 1; j < count_; ++j) entries_[j - 1] = entries_[j];
    --count_;
    return true;
  }
  return false;
}

int64_t SyncList::NextFrame(int64_t from) const {
  int64_t best = kNone;
  for (int i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (!e.at_end && e.frame >= from && e.frame < best) best = e.frame;
  }
  return best;
}

const SyncList::Entry* SyncList::NextDue(int64_t from, int64_t to, int64_t after_frame,
                                         uint64_t after_order) const {
  const Entry* best = nullptr;
  for (int i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.at_end || e.frame < from || e.frame > to) continue;
    // Skips anything at or before the cursor. For example, after (100, 3), an entry at frame 100
    // with order 2 is skipped and one with order 5 qualifies.
    if (e.frame < after_frame || (e.frame == after_frame && e.order <= after_order)) continue;
    if (!best || e.frame < best->frame || (e.frame == best->frame && e.order < best->order)) {
      best = &e;
    }
  }
  return best;
}

const SyncList::Entry* SyncList::NextEnd(uint64_t after_order) const {
  const Entry* best = nullptr;
  for (int i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (!e.at_end || e.order <= after_order) continue;
    if (!best || e.order < best->order) best = &e;
  }
  return best;
}

}  // namespace tw::engine
