// The unpacked text's room: a ring the unpacking writes into and the reader
// reads in place, mapped twice in a row, so that a line that runs past the
// ring's end goes on in the second mapping as if the ring had no end.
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
  // Where text position `at` lies; the Size() bytes from there on follow
  // it in order.
  char* At(size_t at) const { return data_ + at % size_; }
  // Gives back the memory of the pages that hold only text positions
  // [from, to) (no more than Size() of them), which read as zeros after.
  void Free(size_t from, size_t to);

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t page_ = 0;
};

}  // namespace xov::index
