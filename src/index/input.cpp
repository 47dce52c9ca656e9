// The line reader: one read per piece, one scan for the line ends, and the
// caller's string reused, so that reading costs little more than the copy.
#include "index/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::index {

namespace {
// Index of the first carriage return or line feed in p[0, n), or n.
size_t FindLineEnd(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Both bytes in one pass, 16 at a time: lines are short, so the cost of
  // two memchr calls per line would show.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    int hit = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    if (hit != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hit)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r') return i;
  return n;
}
}  // namespace

bool InputO::Open(const std::string& name) {
  Close();
  FName = name;
  F = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  FPos = 0;
  FSize_ = 0;
  struct stat st;
  if (F >= 0 && ::fstat(F, &st) == 0) {
    if (S_ISREG(st.st_mode)) FSize_ = static_cast<uint64_t>(st.st_size);
    // A directory opens, but there is no index in it to read.
    if (S_ISDIR(st.st_mode)) {
      ::close(F);
      F = -1;
    }
  }
  AtEnd = false;
  Buf = std::make_unique<char[]>(BufSize);
  FillBuf();
  return F >= 0;
}

void InputO::FillBuf() {
  BPos = 0;
  uint64_t rest = FSize_ - FPos;
  if (rest > BufSize) {
    BSize = BufSize;
  } else {
    BSize = static_cast<uint32_t>(rest);
    AtEnd = true;
  }
  uint32_t got = 0;
  while (got < BSize) {
    ssize_t n = ::read(F, Buf.get() + got, BSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  // A file that shrank while read ends where its data ends, rather than
  // handing out stale bytes.
  if (got < BSize) {
    BSize = got;
    AtEnd = true;
  }
  FPos += BSize;
  if (on_fill_) on_fill_(FPos, FSize_);
}

void InputO::GetLine(std::string& s) {
  s.clear();
  for (;;) {
    if (BPos == BSize) {
      if (AtEnd) return;
      FillBuf();
      continue;
    }
    const char* p = Buf.get() + BPos;
    size_t n = BSize - BPos;
    size_t k = FindLineEnd(p, n);
    s.append(p, k);
    BPos += static_cast<uint32_t>(k);
    if (k == n) continue;  // the piece is used up: the line goes on in the next
    ++BPos;
    if (p[k] == '\n') return;
    // A carriage return is dropped, wherever it stands; the usual one, just
    // before the line feed, ends the line at once.
    if (k + 1 < n && p[k + 1] == '\n') {
      ++BPos;
      return;
    }
  }
}

void InputO::Close() {
  Buf.reset();
  if (F >= 0) ::close(F);
  F = -1;
  BPos = BSize = 0;
  AtEnd = true;
}

}  // namespace xov::index
