// Loaded with LD_PRELOAD: makes memory requests of 4 KiB and more fail as
// a process out of memory sees them. XOV_FAIL_ALLOC=N fails the Nth such
// request, XOV_FAIL_ALLOC_ON=1 every one from the Nth on.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t count, size_t n);
void* __libc_realloc(void* p, size_t n);
}

namespace {
constexpr size_t kLeast = 4096;
long first_failing = -1;
bool failing_on = false;
long seen = 0;

bool Fails(size_t n) {
  if (first_failing < 0) {
    // getenv takes no memory, so it is safe here.
    const char* nth = std::getenv("XOV_FAIL_ALLOC");
    first_failing = nth == nullptr ? 0 : std::atol(nth);
    failing_on = std::getenv("XOV_FAIL_ALLOC_ON") != nullptr;
  }
  if (n < kLeast || first_failing == 0) return false;
  ++seen;
  if (seen == first_failing || (failing_on && seen > first_failing)) {
    errno = ENOMEM;
    return true;
  }
  return false;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  return Fails(n) ? nullptr : __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
  return Fails(count * n) ? nullptr : __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
  return Fails(n) ? nullptr : __libc_realloc(p, n);
}
}
