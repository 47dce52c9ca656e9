// Arena blocks come straight from the kernel: small ones first, so that a
// small tree stays small, then large ones that can be backed by huge pages,
// which keeps the page faults of a big load few. Arenas filled side by side
// cut their blocks from the pool they share instead.
#include "tree/arena.h"

#include "tree/prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace xov::tree {

namespace {
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kMaxBlock = 8 * kHugePage;
// In a big block the pages this far ahead of the writes are faulted in,
// a step at a time: a few megabytes more in memory, never a whole block.
constexpr size_t kStep = kHugePage;
// Only blocks this big are faulted in ahead: in a smaller tree the helper
// would zero pages the load never reaches.
constexpr size_t kAheadBlock = 4 * kHugePage;
constexpr size_t kAhead = kHugePage;
// An arena that fills beside others takes blocks this big from their pool:
// small, since each arena's last one is half used, and big enough that the
// pool's lock is seldom asked.
constexpr size_t kPoolBlock = 128 * 1024;

size_t RoundUp(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}
}  // namespace

uintptr_t Arena::Further(Cursor& cursor, uintptr_t p, size_t n) {
  if (cursor.segmented && cursor.next != nullptr) {
    // Past a segment's start its head is left free; nothing spans two.
    const uintptr_t start = RoundUp(p, kSegment);
    if (p == start || p + n > start) p = start + kSegmentHead;
  }
  if (cursor.next == nullptr || p + n > reinterpret_cast<uintptr_t>(cursor.end)) {
    p = reinterpret_cast<uintptr_t>(Refill(cursor, n));
    if (cursor.segmented) p += kSegmentHead;  // blocks start segments
  }
  AskAhead(cursor, p + n);
  if (cursor.segmented) {
    // The fast path stops at the next segment's start.
    auto next_start = reinterpret_cast<char*>(RoundUp(p + 1, kSegment));
    cursor.limit = std::min(cursor.limit, next_start);
  }
  return p;
}

void Arena::AskAhead(Cursor& cursor, uintptr_t from) {
  const auto end = reinterpret_cast<uintptr_t>(cursor.end);
  if (!cursor.big) {
    cursor.limit = cursor.end;  // a small block: no pages asked for
    return;
  }
  uintptr_t limit = std::min(end, RoundUp(from + 1, kStep));
  uintptr_t want = std::min(end, limit + kAhead);
  auto asked = std::max(reinterpret_cast<uintptr_t>(cursor.asked), limit);
  if (want > asked) {
    Prefault(this, reinterpret_cast<char*>(asked), want - asked);
    prefaulted_ = true;
    cursor.asked = reinterpret_cast<char*>(want);
  }
  cursor.limit = reinterpret_cast<char*>(limit);
}

void* Arena::TakeApart(size_t n) {
  return pool_->Take(n, 4096);
}

char* Arena::Refill(Cursor& cursor, size_t n) {
  if (pool_) {
    // The pool's blocks are the pool's; huge pages need no asking ahead.
    const size_t size = std::max(kPoolBlock, RoundUp(n, BlockPool::kGrain));
    cursor.next = pool_->Take(size);
    cursor.end = cursor.next + size;
    cursor.asked = nullptr;
    cursor.big = false;
    return cursor.next;
  }
  // A stream's first block is small whatever the others have reached: a
  // stream that holds one entry must not take a huge page for it.
  size_t least = kFirstBlock;
  if (cursor.end == nullptr) {
    next_size_ = std::max(next_size_, kFirstBlock);
  } else {
    next_size_ = std::min(next_size_ * 2, kMaxBlock);
    least = next_size_;
  }
  if (cursor.segmented) least = std::max(least, kSegment);
  size_t size = std::max(least, RoundUp(n + (cursor.segmented ? kSegmentHead : 0), 4096));
  if (size >= kHugePage) size = RoundUp(size, kHugePage);
  if (cursor.segmented) size = RoundUp(size, kSegment);
  blocks_.reserve(blocks_.size() + 1);
  void* base = MapBlock(size, huge_, cursor.segmented ? kSegment : 4096);
  blocks_.push_back({base, size});
  cursor.next = static_cast<char*>(base);
  cursor.end = cursor.next + size;
  cursor.asked = nullptr;
  cursor.big = cursor.ahead && size >= kAheadBlock;
  return cursor.next;
}

Arena::Rest Arena::TakeRest() {
  Rest rest;
  for (int k = 0; k < kStreams; ++k) {
    Cursor& c = cursors_[k];
    if (c.next != nullptr && pool_) {
      char* next =
          c.segmented
              ? reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(c.next), kSegment))
              : c.next;
      if (next < c.end) {
        rest.next[k] = next;
        rest.end[k] = c.end;
      }
    }
    const bool ahead = c.ahead, segmented = c.segmented;
    c = {};
    c.ahead = ahead;
    c.segmented = segmented;
  }
  return rest;
}

Arena::Rest Arena::Split(char* p, size_t size) {
  // A file entry takes about a third of what its text takes; directories
  // are a few in a hundred entries.
  const size_t files = RoundUp(size / 4, kSegment), dirs = RoundUp(size / 16, kSegment);
  Rest rest;
  rest.next[kFiles] = p;
  rest.end[kFiles] = rest.next[kDirs] = p + files;
  rest.end[kDirs] = rest.next[kText] = p + files + dirs;
  rest.end[kText] = p + size;
  return rest;
}

void Arena::GoOnIn(const Rest& rest) {
  for (int k = 0; k < kStreams; ++k) {
    if (rest.next[k] == nullptr) continue;
    Cursor& c = cursors_[k];
    c.next = rest.next[k];
    c.end = rest.end[k];
    c.limit = c.next;  // the first allocation finds its place in Further
    c.asked = nullptr;
    c.big = false;
  }
}

void Arena::GiveBack(const Rest& rest) {
  for (int k = 0; k < kStreams; ++k)
    if (rest.next[k] != nullptr) GiveBackPages(rest.next[k], rest.end[k]);
}

void Arena::Reset() {
  for (Cursor& c : cursors_) c = {};
  next_size_ = 0;
  huge_ = true;
  cursors_[kDirs].ahead = false;
  cursors_[kFiles].segmented = cursors_[kDirs].segmented = true;
}

void Arena::FaultAhead(bool on) {
  cursors_[kFiles].ahead = cursors_[kText].ahead = on;
}

void Arena::Release() {
  if (prefaulted_) ForgetPrefaults(this);
  prefaulted_ = false;
  for (const Block& b : blocks_) munmap(b.base, b.size);
  blocks_.clear();
  pool_.reset();
  Reset();
}

}  // namespace xov::tree
