// Colour pairs and attributes for 16-colour, 8-colour and monochrome
// terminals.
#include "platform/cell_style.h"

#include <gtest/gtest.h>

#include <set>

namespace xov::platform {
namespace {

uint8_t Attr(int fg, int bg) {
  return static_cast<uint8_t>(bg * 16 + fg);
}

TEST(CellStyle, DepthFromTheTerminal) {
  EXPECT_EQ(DepthFor(256, 65536), ColourDepth::Sixteen);
  EXPECT_EQ(DepthFor(16, 256), ColourDepth::Sixteen);
  EXPECT_EQ(DepthFor(8, 64), ColourDepth::Eight);
  EXPECT_EQ(DepthFor(16, 64), ColourDepth::Eight);
  EXPECT_EQ(DepthFor(-1, -1), ColourDepth::None);
}

TEST(CellStyle, PcAndAnsiNumbering) {
  EXPECT_EQ(AnsiOfPc(1), 4);    // blue
  EXPECT_EQ(AnsiOfPc(4), 1);    // red
  EXPECT_EQ(AnsiOfPc(3), 6);    // cyan
  EXPECT_EQ(AnsiOfPc(14), 11);  // yellow
  // Only red and blue trade places, so the mapping is its own inverse.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(AnsiOfPc(AnsiOfPc(c)), c);
}

// Every combination gets a pair of its own, and the pair holds its colours.
TEST(CellStyle, SixteenColoursGiveEachCombinationItsPair) {
  std::set<int> pairs;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      CellStyle s = StyleOf(Attr(fg, bg), ColourDepth::Sixteen);
      EXPECT_FALSE(s.bold || s.reverse);
      ASSERT_GE(s.pair, 1);
      ASSERT_LE(s.pair, PairCount(ColourDepth::Sixteen));
      EXPECT_TRUE(pairs.insert(s.pair).second);
      PairColours c = ColoursOfPair(s.pair, ColourDepth::Sixteen);
      EXPECT_EQ(c.fg, AnsiOfPc(fg));
      EXPECT_EQ(c.bg, AnsiOfPc(bg));
    }
}

// Eight colours: bright text is bold on its dark colour; 64 combinations fit
// the 63 free pairs plus the default pair, which goes to an unused one.
TEST(CellStyle, EightColoursShowBrightTextAsBold) {
  std::set<int> pairs;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 8; ++fg) {
      CellStyle s = StyleOf(Attr(fg, bg), ColourDepth::Eight);
      EXPECT_FALSE(s.bold || s.reverse);
      ASSERT_GE(s.pair, 0);
      ASSERT_LE(s.pair, PairCount(ColourDepth::Eight));
      EXPECT_TRUE(pairs.insert(s.pair).second);
      if (s.pair == 0) {
        EXPECT_EQ(bg, 6) << "only the unused brown background may fall to the default pair";
        continue;
      }
      PairColours c = ColoursOfPair(s.pair, ColourDepth::Eight);
      EXPECT_EQ(c.fg, AnsiOfPc(fg));
      EXPECT_EQ(c.bg, AnsiOfPc(bg));
      CellStyle bright = StyleOf(Attr(fg + 8, bg), ColourDepth::Eight);
      EXPECT_TRUE(bright.bold);
      EXPECT_EQ(bright.pair, s.pair);
    }
}

TEST(CellStyle, WithoutColourLightBackgroundsAreReversed) {
  struct {
    uint8_t attr;
    bool reverse, bold;
  } cases[] = {
      {Attr(1, 7), true, false},   // cursor bar: blue on light gray
      {Attr(0, 3), true, false},   // status line: black on cyan
      {Attr(15, 5), true, true},   // window: white on magenta
      {Attr(7, 1), false, false},  // file row: light gray on blue
      {Attr(15, 1), false, true},  // directory row: white on blue
      {Attr(7, 0), false, false},  // the end screen
      {Attr(12, 7), true, true},   // flashing row
  };
  for (auto c : cases) {
    CellStyle s = StyleOf(c.attr, ColourDepth::None);
    EXPECT_EQ(s.reverse, c.reverse) << int(c.attr);
    EXPECT_EQ(s.bold, c.bold) << int(c.attr);
    EXPECT_EQ(s.pair, 0);
  }
}

}  // namespace
}  // namespace xov::platform
