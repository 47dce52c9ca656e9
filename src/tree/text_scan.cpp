// Candidate starts by the first two bytes, and the scan of a run of files.
#include "tree/text_scan.h"

#include <algorithm>
#include <cstring>

namespace xov::tree {

PairProbe::PairProbe(std::string_view sub)
    : c0_(Upper(static_cast<uint8_t>(sub[0]))),
      c1_(Upper(static_cast<uint8_t>(sub[sub.size() > 1 ? 1 : 0]))),
      second_(sub.size() > 1 ? 1 : 0)
#if defined(__SSE2__)
      ,
      b0_(static_cast<uint8_t>(sub[0])),
      b1_(static_cast<uint8_t>(sub[second_]))
#endif
{
}

size_t PairProbe::Next(const char* t, size_t n, size_t from) const {
#if defined(__SSE2__)
  // Whole windows while both probes read inside the text.
  for (; from + 16 + second_ <= n; from += 16) {
    unsigned hits = Window(t + from);
    if (hits != 0) return from + static_cast<size_t>(__builtin_ctz(hits));
  }
  if (from >= n) return n;
  // The last, partial window: copied out, the starts past the end masked.
  char w[48] = {};
  size_t len = n - from;
  std::memcpy(w, t + from, len);
  unsigned hits = Window(w) & (len >= 16 ? 0xFFFFu : (1u << len) - 1);
  return hits != 0 ? from + static_cast<size_t>(__builtin_ctz(hits)) : n;
#else
  for (; from < n; ++from) {
    if (Upper(static_cast<uint8_t>(t[from])) != c0_) continue;
    if (second_ == 0 || (from + 1 < n && Upper(static_cast<uint8_t>(t[from + 1])) == c1_))
      return from;
  }
  return n;
#endif
}

size_t FirstMatchInRun(const TextRun& run, size_t from, size_t to, std::string_view sub,
                       const PairProbe& probe) {
  if (from >= to) return to;
  const size_t end = run.TextEndOf(to - 1);
  size_t p = run.TextAt(from);
  size_t i = from;
  for (;;) {
    size_t c = probe.Next(run.text, end, p);
    if (c >= end) return to;
    // The file whose text holds the candidate: the last that starts at or
    // before it (files with no text start where the next one does).
    // Galloping from the last one found: hits come in order, often close.
    size_t lo = i, step = 1;
    while (lo + step < to && run.TextAt(lo + step) <= c) {
      lo += step;
      step *= 2;
    }
    size_t hi = std::min(lo + step, to);
    while (hi - lo > 1) {
      size_t mid = lo + (hi - lo) / 2;
      if (run.TextAt(mid) <= c) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    i = lo;
    if (run.At(i)->Matches(sub)) return i;
    p = run.TextEndOf(i);
    ++i;
  }
}

}  // namespace xov::tree
