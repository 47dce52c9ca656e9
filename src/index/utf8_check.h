// Whether an index's text is UTF-8: every byte sequence valid and at least
// one character beyond ASCII. Checked as the text is read, piece by piece,
// so that the guess costs little more than a look at each byte; and per
// line, for the lines whose columns count characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xov::index {

// A UTF-8 check fed the text in pieces cut anywhere.
class Utf8Check {
 public:
  void Feed(const char* p, size_t n);
  void Feed(std::string_view s) { Feed(s.data(), s.size()); }
  // What a check of the text that follows this one's found, as if fed here.
  void Append(const Utf8Check& later);
  // Valid so far, a character broken off at the end counting as invalid.
  bool Valid() const { return valid_ && need_ == 0; }
  // Every sequence valid and at least one of several bytes.
  bool IsUtf8() const { return Valid() && multi_byte_; }

 private:
  // Checks from p[0], where a character starts; the bytes of a character
  // broken off at the end are left in the state.
  void Check(const uint8_t* p, size_t n);

  bool valid_ = true;
  bool multi_byte_ = false;
  // The continuation bytes the character being checked still needs, and
  // the range the next one must fall in (narrower after some lead bytes).
  uint8_t need_ = 0;
  uint8_t lo_ = 0x80, hi_ = 0xBF;
};

// A line (or any text) that is valid UTF-8 and holds a multi-byte sequence.
bool IsUtf8Text(std::string_view text);

// The byte offset at which character `n` (0-based) of a UTF-8 `text`
// starts, or the text's size when it has no more than `n` characters.
size_t CharacterOffset(std::string_view text, size_t n);

}  // namespace xov::index
