// Bump allocator that holds every entry of one tree and its text. Nothing in
// it is destroyed one by one: releasing the arena frees the whole tree at once,
// whatever its size or depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xov::tree {

class Arena {
 public:
  Arena() = default;
  ~Arena() { Release(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Room for a fixed-size object, suitably aligned (alignment up to a page).
  void* AllocateNode(size_t n, size_t align) {
    uintptr_t p = (reinterpret_cast<uintptr_t>(nodes_.next) + align - 1) & ~(uintptr_t{align} - 1);
    // A fresh block starts on a page boundary, so it is aligned already.
    if (p + n > reinterpret_cast<uintptr_t>(nodes_.end))
      p = reinterpret_cast<uintptr_t>(Refill(nodes_, n));
    nodes_.next = reinterpret_cast<char*>(p + n);
    return reinterpret_cast<void*>(p);
  }
  // Room for bytes of text; text needs no alignment, so it packs tight.
  char* AllocateText(size_t n) {
    if (static_cast<size_t>(text_.end - text_.next) < n) Refill(text_, n);
    char* p = text_.next;
    text_.next += n;
    return p;
  }
  // Gives every block back; the arena can be used again afterwards.
  void Release();

 private:
  struct Cursor {
    char* next = nullptr;
    char* end = nullptr;
  };
  struct Block {
    void* base;
    size_t size;
  };
  // Starts a new block for `cursor` with room for at least `n` bytes.
  char* Refill(Cursor& cursor, size_t n);

  Cursor nodes_;
  Cursor text_;
  std::vector<Block> blocks_;
  size_t next_size_ = 0;
};

}  // namespace xov::tree
