// The storage behind RemapList: the heap for a small list, then anonymous
// pages, moved by mremap.
#include "tree/remap_list.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace xov::tree::remap {

namespace {
constexpr size_t kPage = 4096;
static_assert(kHeapMost % kPage == 0);
}  // namespace

// Up to 262,144 bytes the size stands as it is; 262,145 becomes 65 whole pages, 266,240 bytes.
size_t Room(size_t bytes) {
  return bytes <= kHeapMost ? bytes : (bytes + kPage - 1) / kPage * kPage;
}

// `had` alone tells where the old block lies, so it must be the size last asked for. A mapped
// block must not be shrunk to a heap size: the first branch would hand it to realloc.
void* Resize(void* p, size_t had, size_t bytes) {
  void* to = nullptr;
  if (bytes <= kHeapMost) {
    to = std::realloc(p, bytes);
    if (to == nullptr) throw std::bad_alloc();
    return to;
  }
  if (had > kHeapMost) {
    to = mremap(p, had, bytes, MREMAP_MAYMOVE);
  } else {
    to = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The old block is freed only once the new mapping exists, so after a failure the caller still
    // owns `p`, unchanged.
    if (to != MAP_FAILED && had > 0) {
      std::memcpy(to, p, had);
      std::free(p);
    }
  }
  if (to == MAP_FAILED) throw std::bad_alloc();
  return to;
}

void Free(void* p, size_t had) {
  if (had <= kHeapMost) {
    std::free(p);
  } else {
    munmap(p, had);
  }
}

}  // namespace xov::tree::remap
