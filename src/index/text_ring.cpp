// The ring's pages come straight from the kernel, and go back to it once
// the text in them is read for the last time.
#include "index/text_ring.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace xov::index {

TextRing::TextRing(size_t size) {
  page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_ = (size + page_ - 1) / page_ * page_;
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
}

TextRing::~TextRing() {
  munmap(data_, size_);
}

void TextRing::Free(size_t from, size_t to) {
  while (from < to) {
    const size_t at = from % size_;
    const size_t n = std::min(to - from, size_ - at);
    // Whole pages only: the ones at the ends may hold text still read.
    const size_t first = (at + page_ - 1) / page_ * page_, last = (at + n) / page_ * page_;
    if (last > first) madvise(data_ + first, last - first, MADV_DONTNEED);
    from += n;
  }
}

}  // namespace xov::index
