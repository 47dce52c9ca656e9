// Arena blocks come straight from the kernel: small ones first, so that a
// small tree stays small, then large ones that can be backed by huge pages,
// which keeps the page faults of a big load few.
#include "tree/arena.h"

#include "tree/prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace xov::tree {

namespace {
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kMaxBlock = 8 * kHugePage;
// In a big block the pages this far ahead of the writes are faulted in,
// a step at a time: a few megabytes more in memory, never a whole block.
constexpr size_t kStep = kHugePage;
// Only blocks this big are faulted in ahead: in a smaller tree the helper
// would zero pages the load never reaches.
constexpr size_t kAheadBlock = 4 * kHugePage;
constexpr size_t kAhead = kHugePage;
// An arena that fills beside others faults its own pages in, in steps this
// big, in blocks at least this big.
constexpr size_t kOwnStep = 128 * 1024;
constexpr size_t kOwnBlock = 1024 * 1024;

size_t RoundUp(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}

// A block of `size` bytes; large blocks start on a huge-page boundary and
// are asked to be huge pages when `huge`.
void* MapBlock(size_t size, bool huge) {
  if (size < kHugePage || !huge) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // Map one huge page more than needed and trim both ends to the boundary.
  size_t span = size + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = aligned + size;
  if (start + span > tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}
}  // namespace

uintptr_t Arena::Further(Cursor& cursor, uintptr_t p, size_t n) {
  if (cursor.next == nullptr || p + n > reinterpret_cast<uintptr_t>(cursor.end))
    p = reinterpret_cast<uintptr_t>(Refill(cursor, n));
  AskAhead(cursor, p + n);
  return p;
}

void Arena::AskAhead(Cursor& cursor, uintptr_t from) {
  const auto end = reinterpret_cast<uintptr_t>(cursor.end);
  if (!cursor.big) {
    cursor.limit = cursor.end;  // a small block: no pages asked for
    return;
  }
  if (!alone_) {
    // Faulted in here, a step at a time: one call for many pages costs
    // less than a fault for each.
    uintptr_t limit = std::min(end, RoundUp(from + 1, kOwnStep));
    auto start = std::max(reinterpret_cast<uintptr_t>(cursor.asked), from & ~uintptr_t{4095});
    if (limit > start) FaultInNow(reinterpret_cast<char*>(start), limit - start);
    cursor.asked = reinterpret_cast<char*>(limit);
    cursor.limit = reinterpret_cast<char*>(limit);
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

char* Arena::Refill(Cursor& cursor, size_t n) {
  // A stream's first block is small whatever the others have reached: a
  // stream that holds one entry must not take a huge page for it.
  size_t least = kFirstBlock;
  if (cursor.end == nullptr) {
    next_size_ = std::max(next_size_, kFirstBlock);
  } else {
    next_size_ = std::min(next_size_ * 2, kMaxBlock);
    least = next_size_;
  }
  size_t size = std::max(least, RoundUp(n, 4096));
  if (size >= kHugePage) size = RoundUp(size, kHugePage);
  blocks_.reserve(blocks_.size() + 1);
  void* base = MapBlock(size, alone_);
  blocks_.push_back({base, size});
  cursor.next = static_cast<char*>(base);
  cursor.end = cursor.next + size;
  cursor.asked = nullptr;
  cursor.big = cursor.ahead && size >= (alone_ ? kAheadBlock : kOwnBlock);
  return cursor.next;
}

void Arena::Reset() {
  for (Cursor& c : cursors_) c = {};
  next_size_ = 0;
  cursors_[kDirs].ahead = false;
}

void Arena::Release() {
  if (prefaulted_) ForgetPrefaults(this);
  prefaulted_ = false;
  for (const Block& b : blocks_) munmap(b.base, b.size);
  blocks_.clear();
  Reset();
}

}  // namespace xov::tree
