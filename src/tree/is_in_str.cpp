// The case-blind substring test of the search. Start positions are found
// by the first two bytes of the search string, sixteen at a time with SSE2,
// and the whole string is compared only there: a search over a directory of
// a million entries stays well under a key's worth of time. A byte is folded
// with one OR of 0x20, which for a letter maps exactly its two cases
// together (for any other byte the OR is skipped). The last, partial step
// looks at a window that ends at the text's end and drops the starts already
// seen, so no load reads past the text.
#include <cstdint>
#include <cstring>

#include "tree/item.h"
#include "tree/text_scan.h"

namespace xov::tree {

bool IsInStr(std::string_view sub, std::string_view text) {
  if (text.empty()) return sub.empty();
  if (sub.empty() || sub.size() > text.size()) return false;
  const size_t starts = text.size() - sub.size() + 1;  // positions a match may begin at
#if defined(__SSE2__)
  // With one byte there is no second probe: the first stands in for it.
  const size_t second = sub.size() > 1 ? 1 : 0;
  const ByteProbe b0(static_cast<uint8_t>(sub[0]));
  const ByteProbe b1(static_cast<uint8_t>(sub[second]));
  // Bit i: a match may begin at w + i (both probes read whole text bytes:
  // w + 16 + second <= text.size() whenever w + 16 <= starts).
  auto candidates = [&](const char* w) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(b0.Hits(w), b1.Hits(w + second))));
  };
  auto any_at = [&](size_t origin, unsigned hits) {
    for (; hits != 0; hits &= hits - 1)
      if (MatchesAt(sub, text.data() + origin + static_cast<size_t>(__builtin_ctz(hits))))
        return true;
    return false;
  };
  const char* t = text.data();
  if (starts < 16) {
    // Fewer starts than a window: the starts past the last real one are
    // masked off; a text too short to load from is copied out first.
    const unsigned real = (1u << starts) - 1;
    if (text.size() >= 17) return any_at(0, candidates(t) & real);
    char w[32] = {};
    std::memcpy(w, t, text.size());
    return any_at(0, candidates(w) & real);
  }
  size_t p = 0;
  for (; p + 16 <= starts; p += 16)
    if (any_at(p, candidates(t + p))) return true;
  if (p == starts) return false;
  const size_t q = starts - 16;  // the last full window; q < p
  return any_at(q, candidates(t + q) & ~((1u << (p - q)) - 1));
#else
  for (size_t p = 0; p < starts; ++p)
    if (MatchesAt(sub, text.data() + p)) return true;
  return false;
#endif
}

}  // namespace xov::tree
