// The mappings behind RemapList: anonymous pages, moved by mremap.
#include "tree/remap_list.h"

#include <sys/mman.h>

#include <new>

namespace xov::tree::remap {

namespace {
constexpr size_t kPage = 4096;
}

size_t PageRound(size_t bytes) {
  return (bytes + kPage - 1) / kPage * kPage;
}

void* Resize(void* p, size_t had, size_t bytes) {
  void* to = had == 0
                 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                 : mremap(p, had, bytes, MREMAP_MAYMOVE);
  if (to == MAP_FAILED) throw std::bad_alloc();
  return to;
}

void Unmap(void* p, size_t bytes) {
  munmap(p, bytes);
}

}  // namespace xov::tree::remap
