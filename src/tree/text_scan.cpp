// Candidate starts by the first two bytes, and the scan of a run of files.
#include "tree/text_scan.h"

#include <algorithm>
#include <cstring>

#include "tree/fold.h"

namespace xov::tree {

namespace {
bool Ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}
}  // namespace

TextFinder::TextFinder(std::string_view sub, bool utf8)
    : sub_(sub),
      last_(sub.size() - 1)
#if defined(__SSE2__)
      ,
      first_probe_(static_cast<uint8_t>(sub.front())),
      last_probe_(static_cast<uint8_t>(sub.back()))
#endif
{
  // ASCII text meets only ASCII text, byte for byte.
  if (utf8 && !Ascii(sub)) folded_ = FoldedCharacters(sub);
}

namespace {
// Whether t[at] begins a character of t read from its start as UTF-8: it
// lies inside no valid sequence that began before it.
bool StartsCharacter(const char* t, size_t n, size_t at) {
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    size_t len;
    if (DecodeUtf8(t + at - back, n - (at - back), len) < kRawByte && len > back) return false;
  }
  return true;
}
}  // namespace

bool TextFinder::In(std::string_view text) const {
  if (folded_.empty()) return IsInStr(sub_, text);
  const char* t = text.data();
  const size_t n = text.size();
  // A string that begins with a byte of no valid sequence may be found
  // inside a character, whose bytes the scan does not tell apart: the
  // text's own characters decide.
  const bool raw = folded_.front() >= kRawByte;
  for (size_t at = 0; (at = NextFolded(t, n, at)) < n; ++at)
    if (!raw || StartsCharacter(t, n, at)) return true;
  return false;
}

bool TextFinder::FoldedAt(const char* t, size_t n, size_t at) const {
  for (char32_t want : folded_) {
    if (at >= n) return false;
    size_t len;
    if (FoldCase(DecodeUtf8(t + at, n - at, len)) != want) return false;
    at += len;
  }
  return true;
}

size_t TextFinder::NextFolded(const char* t, size_t n, size_t from) const {
  // A match begins where the first character's bytes may: that very ASCII
  // byte (either case of a letter), or any byte beyond ASCII.
  const bool first_ascii = folded_.front() < 0x80;
#if defined(__SSE2__)
  for (; from + 16 <= n; from += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + from));
    auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(first_ascii ? first_probe_.Hits(t + from) : v));
    for (; hits != 0; hits &= hits - 1) {
      size_t at = from + static_cast<size_t>(__builtin_ctz(hits));
      if (FoldedAt(t, n, at)) return at;
    }
  }
#endif
  for (; from < n; ++from) {
    const auto b = static_cast<uint8_t>(t[from]);
    const bool may = first_ascii ? Upper(b) == Upper(static_cast<uint8_t>(sub_[0])) : b >= 0x80;
    if (may && FoldedAt(t, n, from)) return from;
  }
  return n;
}

size_t TextFinder::Next(const char* t, size_t n, size_t from) const {
  if (!folded_.empty()) return NextFolded(t, n, from);
  if (n < sub_.size()) return n;
  const size_t starts = n - last_;  // a match may begin before this
#if defined(__SSE2__)
  // Whole windows while the last byte's probe reads inside the text.
  for (; from + 16 <= starts; from += 16) {
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(first_probe_.Hits(t + from), last_probe_.Hits(t + from + last_))));
    for (; hits != 0; hits &= hits - 1) {
      size_t at = from + static_cast<size_t>(__builtin_ctz(hits));
      if (MatchesAt(sub_, t + at)) return at;
    }
  }
#endif
  for (; from < starts; ++from)
    if (MatchesAt(sub_, t + from)) return from;
  return n;
}

size_t FirstMatchInRun(const TextRun& run, size_t from, size_t to, const TextFinder& finder) {
  if (from >= to) return to;
  const size_t end = run.TextEndOf(to - 1);
  size_t p = run.TextAt(from);
  size_t i = from;
  for (;;) {
    size_t c = finder.Next(run.text, end, p);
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
    if (finder.Matches(*run.At(i))) return i;
    p = run.TextEndOf(i);
    ++i;
  }
}

}  // namespace xov::tree
