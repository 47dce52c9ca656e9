// Typed characters in the three encodings an index is read in.
#include "browser/typed_text.h"

#include <optional>

#include "console/cp437.h"

namespace xov::browser {

namespace {

// The Latin-1 byte of a character: ISO 8859-1's own, and Windows-1252's
// letters in 0x80-0x9F.
std::optional<uint8_t> Latin1Byte(char32_t c) {
  if (c >= 0xA0 && c <= 0xFF) return static_cast<uint8_t>(c);
  struct Pair {
    char32_t c;
    uint8_t byte;
  };
  static constexpr Pair kLetters[] = {{U'\u0192', 0x83}, {U'\u0160', 0x8A}, {U'\u0152', 0x8C},
                                      {U'\u017D', 0x8E}, {U'\u0161', 0x9A}, {U'\u0153', 0x9C},
                                      {U'\u017E', 0x9E}, {U'\u0178', 0x9F}};
  for (const Pair& p : kLetters)
    if (p.c == c) return p.byte;
  return std::nullopt;
}

}  // namespace

std::string TypedBytes(const console::KeyStroke& k, console::Encoding view) {
  if (k.text == 0) {
    if (k.ch < 32 || k.Extended()) return {};
    if (k.ch < 0x80 || view == console::Encoding::Cp437)
      return std::string(1, static_cast<char>(k.ch));
  }
  // Beyond ASCII: the character itself, which a key made of a code page
  // byte alone (as tests type) names through that byte's glyph.
  const char32_t c = k.text != 0 ? k.text : console::Cp437Glyph(k.ch);
  std::string bytes;
  switch (view) {
    case console::Encoding::Cp437:
      if (k.ch != 0 && !k.Extended()) bytes += static_cast<char>(k.ch);
      break;
    case console::Encoding::Utf8:
      console::AppendUtf8(bytes, c);
      break;
    case console::Encoding::Latin1:
      if (auto byte = Latin1Byte(c)) bytes += static_cast<char>(*byte);
      break;
  }
  return bytes;
}

}  // namespace xov::browser
