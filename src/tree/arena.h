// Bump allocator that holds every entry of one tree and its text, in three
// streams: files, directories, and the files' text. Nothing in it is
// destroyed one by one: releasing the arena frees the whole tree at once,
// whatever its size or depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tree/block_pool.h"

namespace xov::tree {

class Arena {
 public:
  enum Stream { kFiles, kDirs, kText, kStreams };
  // The files and directories streams are cut into segments of kSegment
  // bytes, each starting on a multiple of its size, whose first
  // kSegmentHead bytes the arena leaves free for the user to say what the
  // segment holds; no piece spans two.
  static constexpr size_t kSegment = 16 * 1024;
  static constexpr size_t kSegmentHead = 16;

  Arena() { Reset(); }
  ~Arena() { Release(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Room for `n` bytes in `stream`, aligned to `align` (at most a page).
  // Files and their texts each go to a stream of their own, so the files a
  // directory gets in a row lie in a row, and so do their texts.
  void* Allocate(Stream stream, size_t n, size_t align) {
    Cursor& c = cursors_[stream];
    uintptr_t p = (reinterpret_cast<uintptr_t>(c.next) + align - 1) & ~(uintptr_t{align} - 1);
    if (c.next == nullptr || p + n > reinterpret_cast<uintptr_t>(c.limit)) {
      if (pool_ && !c.segmented && n >= kApart) return TakeApart(n);
      p = Further(c, p, n);
    }
    c.next = reinterpret_cast<char*>(p + n);
    return reinterpret_cast<void*>(p);
  }
  // Gives every block back; the arena can be used again afterwards.
  void Release();
  // For one of several arenas that fill at once, each on its own thread:
  // their blocks come from the pool they share, and no helper thread faults
  // pages in (each thread faults its own, side by side).
  void FillFrom(std::shared_ptr<BlockPool> pool) { pool_ = std::move(pool); }
  // Whether the helper thread faults the pages of big blocks in ahead of
  // the writes (on until the arena is released).
  void FaultAhead(bool on);
  // Whether big blocks are backed by huge pages (on until released): fewer
  // faults, but the last block of each stream keeps a half-used one.
  void HugePages(bool on) { huge_ = on; }
  // What is left of the last pool blocks of an arena that is done filling,
  // for the next arena filled on the same thread to go on in: the parts one
  // thread builds one after another leave one half-used block per stream,
  // not one per part. A segment holds the entries of one storage only,
  // so a segmented stream goes on at the next segment.
  struct Rest {
    char* next[kStreams] = {};
    char* end[kStreams] = {};
  };
  // Ends the filling: the arena takes nothing more from its blocks.
  Rest TakeRest();
  // The block [p, p + size) shared among the streams in about the measure
  // an index's entries take them in (`size` a multiple of kSegment).
  static Rest Split(char* p, size_t size);
  void GoOnIn(const Rest& rest);
  // Gives back the pages of what is left (of a huge page the kernel made
  // all of it, used or not).
  static void GiveBack(const Rest& rest);

 private:
  struct Cursor {
    char* next = nullptr;
    // Where the fast path stops: the block's end, or in a big block the
    // next point at which the pages ahead are asked for.
    char* limit = nullptr;
    char* end = nullptr;
    char* asked = nullptr;   // pages up to here are being faulted in
    bool big = false;        // the block is big enough to be faulted in ahead
    bool ahead = true;       // the stream is faulted in ahead at all
    bool segmented = false;  // the stream is cut into segments
  };
  struct Block {
    void* base;
    size_t size;
  };
  // From a pool, a piece this big that does not fit the rest of its block
  // gets a block of its own, cut to its size, and the stream goes on in
  // the rest it had: a fresh block for it would leave that rest unused, in
  // huge pages that are in memory whole.
  static constexpr size_t kApart = 32 * 1024;
  void* TakeApart(size_t n);
  // Past the limit: `p` (aligned) with room for `n` bytes in this block,
  // the pages ahead asked for, or the start of a new block.
  uintptr_t Further(Cursor& cursor, uintptr_t p, size_t n);
  // Starts a new block for `cursor` with room for at least `n` bytes.
  char* Refill(Cursor& cursor, size_t n);
  // Empty cursors; directories are few in a real index and many only in a
  // deep one, whose memory must stay small: their pages are not asked for.
  void Reset();
  // Moves the limit on and asks for the pages ahead of it.
  void AskAhead(Cursor& cursor, uintptr_t from);

  Cursor cursors_[kStreams];
  std::vector<Block> blocks_;
  // The streams grow their blocks together: a small tree stays in a few
  // small blocks, a big one reaches big blocks (and huge pages) soon.
  size_t next_size_ = 0;
  bool prefaulted_ = false;
  bool huge_ = true;
  std::shared_ptr<BlockPool> pool_;
};

}  // namespace xov::tree
