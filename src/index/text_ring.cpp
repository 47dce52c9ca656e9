// One memory file mapped twice, back to back, in a range set aside for
// both: the pages are written once and read again every time round.
#include "index/text_ring.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace xov::index {

TextRing::TextRing(size_t size) {
  page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_ = (size + page_ - 1) / page_ * page_;
  const int fd = memfd_create("xov-text", MFD_CLOEXEC);
  if (fd < 0) throw std::bad_alloc();
  bool ok = ftruncate(fd, static_cast<off_t>(size_)) == 0;
  void* range =
      ok ? mmap(nullptr, 2 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
  ok = range != MAP_FAILED;
  if (ok) {
    data_ = static_cast<char*>(range);
    for (size_t half = 0; half < 2 && ok; ++half)
      ok = mmap(data_ + half * size_, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd,
                0) != MAP_FAILED;
  }
  ::close(fd);
  if (!ok) {
    if (data_ != nullptr) munmap(data_, 2 * size_);
    throw std::bad_alloc();
  }
}

TextRing::~TextRing() {
  munmap(data_, 2 * size_);
}

void TextRing::Free(size_t from, size_t to) {
  while (from < to) {
    const size_t at = from % size_;
    const size_t n = std::min(to - from, size_ - at);
    // Whole pages only: the ones at the ends may hold text still read.
    const size_t first = (at + page_ - 1) / page_ * page_, last = (at + n) / page_ * page_;
    // The memory file's pages go, in both mappings.
    if (last > first) madvise(data_ + first, last - first, MADV_REMOVE);
    from += n;
  }
}

}  // namespace xov::index
