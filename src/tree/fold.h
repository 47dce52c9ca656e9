// Case-blind comparison of characters in a UTF-8 index: the letters a-z
// and A-Z as always, and every other letter with a simple lower case
// (from utf8proc) by that lower case. A letter beyond ASCII never equals an
// ASCII one (the Kelvin sign is no K), so a search for ASCII text compares
// bytes as it does in code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xov::tree {

// A byte that is no part of a valid UTF-8 sequence, as a character of its
// own that equals only itself.
inline constexpr char32_t kRawByte = 0x110000;

// The character that starts at p[0] (n > 0 bytes there), and its length
// in `len`; a byte that starts no valid sequence is kRawByte + the byte.
char32_t DecodeUtf8(const char* p, size_t n, size_t& len);

// The character with its case folded: a-z to A-Z; beyond ASCII its simple
// lower case unless that is ASCII.
char32_t FoldCase(char32_t c);

// The first character of a UTF-8 text, folded; 0 for an empty text.
char32_t FirstFolded(std::string_view text);

// The first `n` characters of `text`: bytes, or in UTF-8 (`utf8`) whole
// characters, a byte of no valid sequence counting as one.
std::string_view FirstCharacters(std::string_view text, size_t n, bool utf8);

// `text` read as UTF-8, each character folded.
std::vector<char32_t> FoldedCharacters(std::string_view text);

}  // namespace xov::tree
