// Reading the size field of an entry line.
#include "index/size_field.h"

#include "index/eight_digits.h"
#include "index/utf8_check.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xov::index {

namespace {
constexpr uint64_t kMaxSize = 2147483647;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

#if defined(__SSE2__)
// The common case without a branch per digit: a line that reaches column 23
// and a run of 1 to 8 digits. Gives -1 when the slow path must decide.
int64_t QuickSize(const char* p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kSizeColumn - 16));
  __m128i ge = _mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1));
  __m128i le = _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1));
  auto digits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(ge, le)));
  // Bit 15 is column 23; the run is the ones from there downwards.
  int run = __builtin_clz(~(digits << 16));
  if (run == 0 || run > 8) return -1;
  uint64_t w;
  std::memcpy(&w, p + kSizeColumn - 8, 8);
  uint64_t keep = ~0ULL << ((8 - run) * 8);
  w = (w & keep) | (0x3030303030303030ULL & ~keep);
  return static_cast<int64_t>(EightDigits(w));
}
#endif

}  // namespace

std::optional<int32_t> SizeField(std::string_view line) {
  int64_t size = SizeValue(line);
  if (size < 0) return std::nullopt;
  return static_cast<int32_t>(size);
}

int64_t SizeValue(std::string_view line) {
#if defined(__SSE2__)
  if (line.size() >= kSizeColumn) {
    int64_t quick = QuickSize(line.data());
    if (quick >= 0) return quick;
  }
#endif
  // Columns count from 1; index i holds column i + 1. The field ends in
  // column 23, or in column 22 when the line ends there.
  // Shorter than 22, the field is empty.
  if (line.size() < kSizeColumn - 1) return -1;
  size_t i = std::min(line.size(), kSizeColumn) - 1;
  if (!IsDigit(line[i])) return -1;
  // One pass right to left, adding each digit at its place; leading zeros
  // may run past any place value.
  uint64_t value = static_cast<uint64_t>(line[i] - '0');
  uint64_t place = 1;
  while (i > 0 && IsDigit(line[i - 1])) {
    --i;
    if (place <= kMaxSize) place *= 10;
    uint64_t digit = static_cast<uint64_t>(line[i] - '0');
    if (digit != 0 && (place > kMaxSize || (value += digit * place) > kMaxSize)) return -1;
  }
  return static_cast<int64_t>(value);
}

int64_t SizeByCharacters(std::string_view line) {
  // The field's columns hold digits, one byte each, so the bytes that end
  // where character column 23 does, as many as there are characters up to
  // there, are a line of byte columns with the same field.
  const size_t end = CharacterOffset(line, kSizeColumn);
  size_t chars = 0;
  for (size_t i = 0; i < end; ++i) chars += (static_cast<uint8_t>(line[i]) & 0xC0) != 0x80;
  return SizeValue(line.substr(end - chars, chars));
}

}  // namespace xov::index
