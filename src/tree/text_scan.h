// Scanning packed text for a search string: the start positions where its
// first two bytes occur, sixteen positions at a time, and the runs of a
// directory's files scanned in one pass with each hit mapped back to its
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tree/store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::tree {

inline uint8_t Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

inline bool IsLetter(uint8_t c) {
  return Upper(c) >= 'A' && Upper(c) <= 'Z';
}

#if defined(__SSE2__)
// One byte of the string, as a comparison against folded text. A byte is
// folded with one OR of 0x20, which for a letter maps exactly its two cases
// together (for any other byte the OR is skipped).
struct ByteProbe {
  __m128i fold, want;
  explicit ByteProbe(uint8_t c)
      : fold(_mm_set1_epi8(IsLetter(c) ? 0x20 : 0)),
        want(_mm_set1_epi8(static_cast<char>(IsLetter(c) ? (c | 0x20) : c))) {}
  __m128i Hits(const char* p) const {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_cmpeq_epi8(_mm_or_si128(v, fold), want);
  }
};
#endif

// The places where a non-empty search string may begin in a text: its
// first byte there and its second right after (with one byte, the first
// alone), both without case.
class PairProbe {
 public:
  explicit PairProbe(std::string_view sub);
  // The first candidate start at or after `from` in t[0, n), or n. Reads
  // no byte at or past t[n].
  size_t Next(const char* t, size_t n, size_t from) const;

 private:
  uint8_t c0_, c1_;
  size_t second_;
#if defined(__SSE2__)
  ByteProbe b0_, b1_;
  unsigned Window(const char* w) const {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(b0_.Hits(w), b1_.Hits(w + second_))));
  }
#endif
};

// The first file i in [from, to) of `run` that matches `sub`, or `to`. The
// run's text is scanned for candidates; only a file that holds one is
// tested, and the scan goes on after it.
size_t FirstMatchInRun(const TextRun& run, size_t from, size_t to, std::string_view sub,
                       const PairProbe& probe);

}  // namespace xov::tree
