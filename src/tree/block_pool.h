// Memory for several arenas that fill at once, each on its own thread:
// blocks cut from a few large regions backed by huge pages. The kernel
// provisions huge pages many times faster than small ones, and threads
// faulting small pages in side by side mostly wait for each other; cutting
// small blocks from shared regions keeps the half-used ends few.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace xov::tree {

inline constexpr size_t kHugePage = size_t{2} << 20;

class BlockPool {
 public:
  // `expect`: about how many bytes all the arenas will take together;
  // `huge`: whether its regions are to be backed by huge pages.
  explicit BlockPool(size_t expect, bool huge = true);
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Blocks are multiples of this many bytes and start on one.
  static constexpr size_t kGrain = 64 * 1024;

  // A block of at least `n` bytes, for any thread, starting on a multiple
  // of `grain` (kGrain, or a page for one that needs no more). It stays the
  // pool's: it is given back when the pool goes.
  char* Take(size_t n, size_t grain = kGrain);
  // A block of `n` bytes starting on a multiple of `align` (at most a huge
  // page), in small pages: for the first entries of a thread, which should
  // not make a huge page resident when they are all there is. It stays the
  // pool's, like the others.
  char* TakeSmall(size_t n, size_t align);
  // The bytes handed out so far, by any thread.
  size_t Taken() const { return taken_.load(std::memory_order_relaxed); }
  // A thread's first blocks below a huge page come from a huge page of its
  // own; this gives back what the calling thread has left of it.
  void GiveBackOwn();
  // Gives back the pages of the last huge page past the blocks taken.
  void GiveBackTail();

 private:
  struct Region {
    void* base;
    size_t size;
  };
  std::mutex mu_;
  std::vector<Region> regions_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  char* TakeShared(size_t n, size_t grain);
  size_t region_size_;
  bool huge_;
  uint64_t id_;
  std::atomic<size_t> taken_{0};
};

// `size` bytes of fresh memory starting on a multiple of `align` (a power
// of two), or of a huge page when `size` is at least one, asked to be
// backed by huge pages when `huge`. Throws std::bad_alloc when the kernel
// has none.
void* MapBlock(size_t size, bool huge, size_t align = 4096);
// Gives the whole pages of [from, end) back to the kernel; reading them
// again gives zeros.
void GiveBackPages(char* from, char* end);

}  // namespace xov::tree
