// Decoding and case folding for the UTF-8 searches.
#include "tree/fold.h"

#include <utf8proc.h>

namespace xov::tree {

char32_t DecodeUtf8(const char* text, size_t n, size_t& len) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  // Stays 1 for ASCII and for a byte that fails to decode, so loops stepping by `len` always move
  // on.
  len = 1;
  if (p[0] < 0x80) return p[0];
  utf8proc_int32_t cp;
  const utf8proc_ssize_t got =
      utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(n < 4 ? n : 4), &cp);
  // utf8proc returns a negative count for an invalid or cut-off sequence; a lone 0xFF becomes
  // 0x1100FF, above every code point.
  if (got <= 0) return kRawByte + p[0];
  len = static_cast<size_t>(got);
  return static_cast<char32_t>(cp);
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
  if (c >= kRawByte) return c;
  const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  // U+212A lowers to 0x6B, below 0x80, so it stays itself, while U+00C9 becomes U+00E9.
  return lower < 0x80 ? c : lower;
}

char32_t FirstFolded(std::string_view text) {
  if (text.empty()) return 0;
  size_t len;
  return FoldCase(DecodeUtf8(text.data(), text.size(), len));
}

std::string_view FirstCharacters(std::string_view text, size_t n, bool utf8) {
  if (!utf8) return text.substr(0, n);
  size_t at = 0;
  // `at` moves by whole decoded lengths, so the cut never splits a valid character; a short text
  // ends the loop before `n` does.
  for (size_t len; at < text.size() && n > 0; at += len, --n)
    DecodeUtf8(text.data() + at, text.size() - at, len);
  return text.substr(0, at);
}

std::vector<char32_t> FoldedCharacters(std::string_view text) {
  std::vector<char32_t> out;
  // The body's decode sets `len` before the step reads it.
  for (size_t at = 0, len; at < text.size(); at += len)
    out.push_back(FoldCase(DecodeUtf8(text.data() + at, text.size() - at, len)));
  return out;
}

}  // namespace xov::tree
