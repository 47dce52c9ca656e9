// The unpacked text's room: a ring the unpacking writes into and the reader
// reads in place, up to the ring's end; a line that runs past the end is
// copied out by the reader.
#pragma once

#include <cstddef>

namespace xov::index {

class TextRing {
 public:
  // A ring of at least `size` bytes (Size() tells). Throws std::bad_alloc
  // when the machine has no room for it.
  explicit TextRing(size_t size);
  ~TextRing();
  TextRing(const TextRing&) = delete;
  TextRing& operator=(const TextRing&) = delete;

  size_t Size() const { return size_; }
  // Where text position `at` lies; the bytes from there to the ring's end
  // (End(at)) follow it in order.
  char* At(size_t at) const { return data_ + at % size_; }
  // The text position at which the ring's end follows `at`.
  size_t End(size_t at) const { return at - at % size_ + size_; }
  // Gives back the memory of the pages that hold only text positions
  // [from, to) (no more than Size() of them), which read as zeros after.
  void Free(size_t from, size_t to);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t page_ = 0;
};

}  // namespace xov::index
