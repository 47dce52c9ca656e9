// Scanning packed text for a search string: the start positions where its
// first two bytes occur, sixteen positions at a time, and the runs of a
// directory's files scanned in one pass with each hit mapped back to its
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tree/store.h"
#include "tree/upper.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::tree {

inline bool IsLetter(uint8_t c) {
  return Upper(c) >= 'A' && Upper(c) <= 'Z';
}

// Whether `sub` stands at `at`, the letters a-z compared without case.
inline bool MatchesAt(std::string_view sub, const char* at) {
  for (size_t k = 0; k < sub.size(); ++k)
    if (Upper(static_cast<uint8_t>(at[k])) != Upper(static_cast<uint8_t>(sub[k]))) return false;
  return true;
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

// Where a non-empty search string occurs in a text, without case. Start
// positions are found sixteen at a time by the string's first and last
// bytes (a pair much rarer than two neighbours), and the whole string is
// compared only there. In a UTF-8 text a string with characters beyond
// ASCII is compared character by character, folded (see fold.h), where its
// first character may begin.
class TextFinder {
 public:
  // `utf8`: the text is read as UTF-8.
  explicit TextFinder(std::string_view sub, bool utf8 = false);
  // The first position at or after `from` where the string occurs whole in
  // t[0, n), or n. Reads no byte at or past t[n]. Read as UTF-8, a string
  // that begins with a byte of no valid sequence may be found inside a
  // character there: In and Matches, which see where a text begins, tell.
  size_t Next(const char* t, size_t n, size_t from) const;
  // The string occurs in `text`.
  bool In(std::string_view text) const;
  // The entry's description or else its name holds the string.
  bool Matches(const ItemO& item) const { return In(item.Desc()) || In(item.Name()); }

 private:
  size_t NextFolded(const char* t, size_t n, size_t from) const;
  bool FoldedAt(const char* t, size_t n, size_t at) const;

  std::string_view sub_;
  size_t last_;  // offset of the last byte
  // The characters folded, when compared as characters; else empty.
  std::vector<char32_t> folded_;
#if defined(__SSE2__)
  ByteProbe first_probe_, last_probe_;
#endif
};

// The first file i in [from, to) of `run` that holds the finder's string,
// or `to`. The run's text is scanned in one pass; only a file where the
// string occurs (perhaps running on into the next file's text) is tested,
// and the scan goes on after it.
size_t FirstMatchInRun(const TextRun& run, size_t from, size_t to, const TextFinder& finder);

}  // namespace xov::tree
