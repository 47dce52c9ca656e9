// The UTF-8 check: ASCII skipped 64 bytes at a time, every other byte
// judged by the rules of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF).
#include "index/utf8_check.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::index {

namespace {

// Bytes in p[i, n) before the first one of 128 or more, from i on.
size_t AsciiRun(const uint8_t* p, size_t i, size_t n) {
#if defined(__SSE2__)
  auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; i + 64 <= n; i += 64) {
    __m128i any =
        _mm_or_si128(_mm_or_si128(load(i), load(i + 16)), _mm_or_si128(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; i + 16 <= n; i += 16) {
    if (int high = _mm_movemask_epi8(load(i)))
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#endif
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

void Utf8Check::Feed(const char* text, size_t n) {
  if (!valid_) return;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  size_t i = 0;
  for (; need_ > 0 && i < n; ++i, --need_) {
    if (p[i] < lo_ || p[i] > hi_) {
      valid_ = false;
      return;
    }
    lo_ = 0x80, hi_ = 0xBF;
  }
  Check(p + i, n - i);
}

void Utf8Check::Check(const uint8_t* p, size_t n) {
  for (size_t i = 0;;) {
    i = AsciiRun(p, i, n);
    if (i == n) return;
    const uint8_t lead = p[i];
    uint8_t len;
    uint8_t lo = 0x80, hi = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      len = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      len = 3;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      len = 4;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      valid_ = false;
      return;
    }
    multi_byte_ = true;
    for (uint8_t k = 1; k < len; ++k, lo = 0x80, hi = 0xBF) {
      if (i + k == n) {
        need_ = static_cast<uint8_t>(len - k);
        lo_ = lo, hi_ = hi;
        return;
      }
      if (p[i + k] < lo || p[i + k] > hi) {
        valid_ = false;
        return;
      }
    }
    i += len;
  }
}

void Utf8Check::Append(const Utf8Check& later) {
  valid_ = Valid() && later.valid_;
  multi_byte_ = multi_byte_ || later.multi_byte_;
  need_ = later.need_;
  lo_ = later.lo_, hi_ = later.hi_;
}

bool IsUtf8Text(std::string_view text) {
  Utf8Check check;
  check.Feed(text);
  return check.IsUtf8();
}

size_t CharacterOffset(std::string_view text, size_t n) {
  size_t at = 0;
  for (; at < text.size(); ++at) {
    // Continuation bytes belong to the character before them.
    if ((static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) continue;
    if (n-- == 0) return at;
  }
  return text.size();
}

}  // namespace xov::index
