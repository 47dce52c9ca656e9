// The pool's regions come straight from the kernel and go back to it whole,
// so handing out a block is a bump under a lock and giving the memory back
// is one call per region.
#include "tree/block_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace xov::tree {

namespace {
constexpr size_t kPage = 4096;
// Regions of at most this much: the address space a huge index asks for at
// once stays near what it uses.
constexpr size_t kMostRegion = size_t{1} << 30;

size_t RoundUp(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}
}  // namespace

void* MapBlock(size_t size, bool huge, size_t align) {
  if (size >= kHugePage) align = std::max(align, kHugePage);
  if (align <= kPage) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // Map `align` more than needed and trim both ends to the boundary.
  size_t span = size + align;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = RoundUp(start, align);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = aligned + size;
  if (start + span > tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
  if (huge && size >= kHugePage) madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

BlockPool::~BlockPool() {
  for (const Region& r : regions_) munmap(r.base, r.size);
}

void GiveBackPages(char* from, char* end) {
  auto a = RoundUp(reinterpret_cast<uintptr_t>(from), kPage);
  auto b = reinterpret_cast<uintptr_t>(end);
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

namespace {
// The pages of [from, the end of its huge page) within [.., end): the rest
// of a region is untouched, so it takes no memory.
void GiveBackTo(char* from, char* end) {
  auto huge_end = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(from), kHugePage));
  GiveBackPages(from, std::min(huge_end, end));
}
}  // namespace

void BlockPool::GiveBackTail() {
  std::lock_guard<std::mutex> lock(mu_);
  if (next_ != nullptr) GiveBackTo(next_, end_);
}

char* BlockPool::TakeSmall(size_t n, size_t align) {
  n = RoundUp(n, kPage);
  std::lock_guard<std::mutex> lock(mu_);
  regions_.reserve(regions_.size() + 1);
  void* base = MapBlock(n, false, align);
  regions_.push_back({base, n});
  taken_ += n;
  return static_cast<char*>(base);
}

namespace {
// The huge page a thread fills first, of the pool numbered `pool`: threads
// that fault in the same huge page wait while the first of them zeroes it,
// and they all start at once.
struct Own {
  uint64_t pool = 0;
  char* next = nullptr;
  char* end = nullptr;
};
thread_local Own own;
std::atomic<uint64_t> pools{0};
}  // namespace

BlockPool::BlockPool(size_t expect, bool huge)
    : region_size_(RoundUp(std::clamp(expect, kHugePage, kMostRegion), kHugePage)),
      huge_(huge),
      id_(++pools) {}

void BlockPool::GiveBackOwn() {
  if (own.pool == id_ && own.next != nullptr) GiveBackTo(own.next, own.end);
  own = {};
}

char* BlockPool::Take(size_t n, size_t grain) {
  n = RoundUp(n, grain);
  if (own.pool != id_) {
    own = {id_, nullptr, nullptr};
    if (n < kHugePage) {
      own.next = TakeShared(kHugePage, kHugePage);
      own.end = own.next + kHugePage;
    }
  }
  if (own.next != nullptr) {
    char* p = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(own.next), grain));
    if (p + n <= own.end) {
      own.next = p + n;
      return p;
    }
  }
  return TakeShared(n, grain);
}

char* BlockPool::TakeShared(size_t n, size_t grain) {
  std::lock_guard<std::mutex> lock(mu_);
  if (next_ != nullptr)
    next_ =
        std::min(end_, reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(next_), grain)));
  if (next_ == nullptr || static_cast<size_t>(end_ - next_) < n) {
    // A new region; what the old one has left is never touched, so it
    // takes no memory.
    if (next_ != nullptr) GiveBackTo(next_, end_);
    const size_t size = std::max(region_size_, RoundUp(n, kHugePage));
    regions_.reserve(regions_.size() + 1);
    // A small pool (of a small file, parsed on threads only in tests) is
    // not worth a huge page, which the kernel zeroes whole.
    void* base = MapBlock(size, huge_ && size >= kHugePage * 2);
    regions_.push_back({base, size});
    next_ = static_cast<char*>(base);
    end_ = next_ + size;
  }
  char* p = next_;
  next_ += n;
  taken_ += n;
  return p;
}

}  // namespace xov::tree
