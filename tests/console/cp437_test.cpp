// The code page tables: glyphs, the way back from typed characters, and the
// ASCII stand-ins.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

namespace xov::console {
namespace {

TEST(Cp437, KnownGlyphs) {
  struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {{0, U' '},        {1, U'\u263A'},   {27, U'\u2190'},  {32, U' '},
               {65, U'A'},       {127, U'\u2302'}, {130, U'\u00E9'}, {179, U'\u2502'},
               {196, U'\u2500'}, {201, U'\u2554'}, {219, U'\u2588'}, {224, U'\u03B1'},
               {255, U'\u00A0'}};
  for (auto c : cases) EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, NoByteShowsAsAControlAndNoTwoLookAlike) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t g = Cp437Glyph(static_cast<uint8_t>(b));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << b;
    EXPECT_TRUE(seen.insert(g).second) << b;
  }
}

TEST(Cp437, EveryGlyphTakesOneColumn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437Glyph(static_cast<uint8_t>(b)))), 1) << b;
  std::setlocale(LC_CTYPE, "C");
}

// Typed characters map back to bytes 128-255, except 224, which would read
// as the mark of an extended key; the glyphs of 0-127 never map back, so a
// typed arrow glyph cannot act as Esc.
TEST(Cp437, TypedCharactersMapBackToTheHighBytes) {
  for (int b = 0; b < 256; ++b) {
    auto back = Cp437Byte(Cp437Glyph(static_cast<uint8_t>(b)));
    if (b >= 128 && b != 224) {
      ASSERT_TRUE(back.has_value()) << b;
      EXPECT_EQ(*back, b);
    } else {
      EXPECT_FALSE(back.has_value()) << b;
    }
  }
  EXPECT_FALSE(Cp437Byte(U'\u20AC').has_value());
}

TEST(Cp437, StandInsArePrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    char c = AsciiStandIn(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 32 && c <= 126) << b;
    if (b >= 32 && b < 127) {
      EXPECT_EQ(c, b);
    }
  }
  struct {
    uint8_t byte;
    char c;
  } cases[] = {{179, '|'}, {186, '|'}, {196, '-'}, {205, '-'}, {197, '+'},
               {218, '+'}, {130, 'e'}, {154, 'U'}, {0, ' '},   {27, '<'}};
  for (auto c : cases) EXPECT_EQ(AsciiStandIn(c.byte), c.c) << int(c.byte);
}

}  // namespace
}  // namespace xov::console
