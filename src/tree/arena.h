// Bump allocator that holds every entry of one tree and its text, in three
// streams: files, directories, and the files' text. Nothing in it is
// destroyed one by one: releasing the arena frees the whole tree at once,
// whatever its size or depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xov::tree {

class Arena {
 public:
  enum Stream { kFiles, kDirs, kText, kStreams };

  Arena() = default;
  ~Arena() { Release(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Room for `n` bytes in `stream`, aligned to `align` (at most a page).
  // Files and their texts each go to a stream of their own, so the files a
  // directory gets in a row lie in a row, and so do their texts.
  void* Allocate(Stream stream, size_t n, size_t align) {
    Cursor& c = cursors_[stream];
    uintptr_t p = (reinterpret_cast<uintptr_t>(c.next) + align - 1) & ~(uintptr_t{align} - 1);
    // A fresh block starts on a page boundary, so it is aligned already.
    if (c.next == nullptr || p + n > reinterpret_cast<uintptr_t>(c.end))
      p = reinterpret_cast<uintptr_t>(Refill(c, n));
    c.next = reinterpret_cast<char*>(p + n);
    return reinterpret_cast<void*>(p);
  }
  // Gives every block back; the arena can be used again afterwards.
  void Release();

 private:
  struct Cursor {
    char* next = nullptr;
    char* end = nullptr;
    size_t next_size = 0;
  };
  struct Block {
    void* base;
    size_t size;
  };
  // Starts a new block for `cursor` with room for at least `n` bytes.
  char* Refill(Cursor& cursor, size_t n);

  Cursor cursors_[kStreams];
  std::vector<Block> blocks_;
};

}  // namespace xov::tree
