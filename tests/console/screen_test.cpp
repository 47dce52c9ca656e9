// The screen image: offsets, output position, colour arithmetic, refresh.
#include "console/screen.h"

#include <gtest/gtest.h>

#include "console/headless_platform.h"

namespace xov::console {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // Attr is global and keeps its value from one test to the next, so each test starts from 0.
  void SetUp() override {
    AttachPlatform(platform);
    Attr = 0;
  }
  void TearDown() override { DetachPlatform(); }
  // A cell is two bytes, the character at the even offset and its colour at the odd one. `offset`
  // counts bytes, as Addr does, while `n` counts cells.
  std::string CellsFrom(uint32_t offset, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(ScrBuf[offset + 2 * k]);
    return s;
  }
  HeadlessPlatform platform;
};

// The offset is 2 * (x - 1) + 160 * (y - 1): for (30, 12) that is 58 + 1760 = 1818. Positions
// outside the image are computed the same way, so (81, 1) is the first cell of row 2 and (1, 26)
// is 4000, just past the end.
TEST_F(ScreenTest, GoToXYGivesTheCellOffset) {
  struct Case {
    int x, y;
    uint32_t addr;
  } cases[] = {{1, 1, 0}, {80, 25, 3998}, {30, 12, 1818}, {81, 1, 160}, {1, 26, 4000}};
  for (const Case& c : cases) {
    GoToXY(c.x, c.y);
    EXPECT_EQ(Addr, c.addr) << c.x << "," << c.y;
  }
}

TEST_F(ScreenTest, WhereXYInvertTheOffsetAndRunOnAcrossRows) {
  GoToXY(1, 5);
  WriteSp(80);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 6);
  GoToXY(1, 25);
  // Filling the last row leaves the position at 4000, on a row 26 that does not exist: nothing
  // scrolls or wraps to the top.
  WriteStr(std::string(80, 'x'));
  EXPECT_EQ(Addr, 4000u);
  EXPECT_EQ(WhereY(), 26);
  GoToXY(37, 9);
  EXPECT_EQ(WhereX(), 37);
  EXPECT_EQ(WhereY(), 9);
}

TEST_F(ScreenTest, EmptyWritesChangeNothing) {
  GoToXY(10, 3);
  ShowScr();
  // ScrOld is set while the image holds changes not yet shown; it must be clear here for the later
  // check to prove that the empty writes left it alone.
  ASSERT_FALSE(ScrOld);
  std::vector<uint8_t> before = ScrBuf;
  WriteStr("");
  WriteSp(0);
  WriteSp(-3);
  EXPECT_EQ(Addr, 2u * 9 + 160 * 2);
  EXPECT_EQ(ScrBuf, before);
  EXPECT_FALSE(ScrOld);
  int shows = platform.shows();
  ShowScr();
  EXPECT_EQ(platform.shows(), shows);
}

// The width is a minimum: 5 in width 3 gets two blanks before it, 12345 keeps all its digits. A
// negative width pads nothing, so 42 with -5 is plain "42".
TEST_F(ScreenTest, WriteIntAlignsRightAndNeverCuts) {
  struct Case {
    int64_t v;
    int w;
    const char* text;
  } cases[] = {{5, 3, "  5"}, {12345, 3, "12345"}, {-7, 0, "-7"}, {0, 1, "0"}, {42, -5, "42"}};
  for (const Case& c : cases) {
    GoToXY(1, 1);
    WriteInt(c.v, c.w);
    std::string expected = c.text;
    EXPECT_EQ(CellsFrom(0, static_cast<int>(expected.size())), expected) << c.v;
    EXPECT_EQ(WhereX(), 1 + static_cast<int>(expected.size())) << c.v;
  }
}

// The background is the high four bits and the text colour the low four, but colours above 15 are
// not masked: text colour 16 on 0x10 carries into the background and gives 0x20, while background
// 16 overflows the byte and leaves 0x0F.
TEST_F(ScreenTest, ColourArithmetic) {
  struct Case {
    uint8_t attr;
    bool text;  // TextColor, else TextBackground
    uint8_t col, result;
  } cases[] = {{0x1F, true, 14, 0x1E},
               {0x1F, false, 5, 0x5F},
               {0x1F, false, 16, 0x0F},
               {0x10, true, 16, 0x20}};
  for (const Case& c : cases) {
    Attr = c.attr;
    if (c.text) {
      TextColor(c.col);
    } else {
      TextBackground(c.col);
    }
    EXPECT_EQ(Attr, c.result) << int(c.attr) << " " << int(c.col);
  }
}

TEST_F(ScreenTest, ClrScrFillsEveryCellAndMarksTheImageChanged) {
  TextColor(15);
  TextBackground(1);
  // Moved away from the start so that the offset of 0 below can only come from ClrScr.
  GoToXY(40, 20);
  ClrScr();
  EXPECT_EQ(Addr, 0u);
  EXPECT_TRUE(ScrOld);
  for (uint32_t k = 0; k < ScrSize; k += 2) {
    ASSERT_EQ(ScrBuf[k], ' ');
    ASSERT_EQ(ScrBuf[k + 1], 0x1F);
  }
  ShowScr();
  ClrScr();  // already blank: still a change to show
  EXPECT_TRUE(ScrOld);
}

TEST_F(ScreenTest, ShowScrCopiesOnlyWhenChanged) {
  // Shows whatever attaching left pending, so that the count taken next changes only through this
  // test's own writes.
  ShowScr();
  int shows = platform.shows();
  ShowScr();
  EXPECT_EQ(platform.shows(), shows);
  Attr = 0x4E;
  GoToXY(3, 2);
  WriteStr("hi");
  ShowScr();
  ShowScr();
  EXPECT_EQ(platform.shows(), shows + 1);
  EXPECT_EQ(platform.RowText(2).substr(2, 2), "hi");
  EXPECT_EQ(platform.AttrAt(3, 2), 0x4E);
}

TEST_F(ScreenTest, HardwareCursorAndOutputPositionAreIndependent) {
  GoToXY(5, 5);
  HideCursor();
  EXPECT_EQ(platform.cursor_col(), 80);
  EXPECT_EQ(platform.cursor_row(), 25);
  // HideCursor parks the hardware cursor in the last cell, 80, 25; the output position stays at
  // (5, 5), offset 648.
  EXPECT_EQ(Addr, 2u * 4 + 160 * 4);
  CrtGotoXY(12, 3);
  EXPECT_EQ(Addr, 2u * 4 + 160 * 4);
}

TEST_F(ScreenTest, WritesPastTheImageAreClipped) {
  // Offset 3996 leaves room for two cells, so "ab" is kept and the other four characters are
  // dropped.
  GoToXY(79, 25);
  WriteStr("abcdef");
  EXPECT_EQ(CellsFrom(3996, 2), "ab");
  EXPECT_EQ(ScrBuf.size(), 4000u);
  GoToXY(0, 0);  // before the image: dropped
  WriteStr("zz");
  WriteSp(10);
  WriteChr('q');
  // Cells never written hold 0, not a blank, so even a stray WriteSp would show here.
  EXPECT_EQ(CellsFrom(0, 2), std::string(2, '\0'));
  // A row so far down that its offset no longer fits 32 bits must not come
  // round to the top of the image.
  GoToXY(1, (1 << 27) + 1);
  // At 160 bytes a row, 2^27 rows are exactly 5 * 2^32 bytes, so an offset cut to 32 bits would be
  // 0 and "zz" would land in the first two cells.
  WriteStr("zz");
  EXPECT_EQ(CellsFrom(0, 2), std::string(2, '\0'));
}

TEST_F(ScreenTest, ResizeKeepsTheWidthAndChangesTheRows) {
  GoToXY(1, 1);
  WriteStr("top");
  ResizeImage(43);
  EXPECT_EQ(ScrRows(), 43);
  EXPECT_EQ(ScrSize, 43u * 160);
  EXPECT_EQ(CellsFrom(0, 3), "top");
  GoToXY(80, 43);
  EXPECT_EQ(Addr, 43u * 160 - 2);
  // The parking place follows the image's height, row 43 now instead of 25.
  HideCursor();
  EXPECT_EQ(platform.cursor_row(), 43);
}

TEST(WideScreenTest, TheImageTakesThePlatformsWidthAndNeverLessThan80) {
  struct Case {
    int platform_cols, cols;
  } cases[] = {{80, 80}, {120, 120}, {200, 200}, {79, 80}, {40, 80}};
  for (const Case& c : cases) {
    HeadlessPlatform platform(30, c.platform_cols);
    AttachPlatform(platform);
    EXPECT_EQ(ScrCols(), c.cols) << c.platform_cols;
    EXPECT_EQ(ScrSize, 2u * c.cols * 30);
    GoToXY(c.cols, 2);
    // One full row and c.cols - 1 cells come before this one; at 80 columns that is 159 cells,
    // offset 318.
    EXPECT_EQ(Addr, 2u * (2 * c.cols - 1));
    WriteStr("ab");  // the second character runs on to the next row
    EXPECT_EQ(WhereX(), 2);
    EXPECT_EQ(WhereY(), 3);
    EXPECT_EQ(Screen(c.cols, 2).Chr, 'a');
    EXPECT_EQ(Screen(1, 3).Chr, 'b');
    HideCursor();
    EXPECT_EQ(platform.cursor_col(), c.cols);
    ShowScr();
    // On a platform narrower than 80 columns the image is still handed over at its full 80.
    EXPECT_EQ(platform.shown_cols(), c.cols);
    EXPECT_EQ(platform.RowText(2).size(), static_cast<size_t>(c.cols));
    // Detached on every pass, because the platform is local to the loop body and ends with it.
    DetachPlatform();
  }
}

// The resizes build on each other: 100 columns become 132, then 80, then 100 again. A row's offset
// depends on the width, so checking rows 3 and 24 shows that cells are moved row by row and not
// copied as one block.
TEST(WideScreenTest, ResizeKeepsEachRowsLeftCellsAndBlanksNewOnes) {
  HeadlessPlatform platform(25, 100);
  AttachPlatform(platform);
  for (int y = 1; y <= 25; ++y) {
    GoToXY(1, y);
    WriteStr("row" + std::to_string(y));
    GoToXY(98, y);
    WriteStr("end");
  }
  struct Case {
    int rows, cols;
    std::string row3_from_98;  // columns 98-100, or empty where they are gone
  } cases[] = {
      {25, 132, std::string("end")},
      {30, 80, ""},
      {24, 100, std::string(3, '\0')},  // cut off by the narrower image: blank when widened again
  };
  for (const Case& c : cases) {
    ResizeImage(c.rows, c.cols);
    EXPECT_EQ(ScrCols(), c.cols);
    EXPECT_EQ(ScrRows(), c.rows);
    EXPECT_EQ(Screen(1, 3).Chr, 'r') << c.cols;
    EXPECT_EQ(Screen(4, 3).Chr, '3') << c.cols;
    EXPECT_EQ(Screen(4, 24).Chr, '2') << c.cols;
    // Three zero characters are not an empty string, so the last case is checked as well; only the
    // 80-column one is passed over, having no columns 98 to 100.
    if (!c.row3_from_98.empty()) {
      std::string got;
      for (int x = 98; x <= 100; ++x) got += static_cast<char>(Screen(x, 3).Chr);
      EXPECT_EQ(got, c.row3_from_98) << c.cols;
    }
    if (c.rows > 25) {
      EXPECT_EQ(Screen(1, c.rows).Chr, '\0') << "a new row is blank";
    }
  }
  ResizeImage(25, 60);
  EXPECT_EQ(ScrCols(), 80) << "never narrower than the layout";
  DetachPlatform();
}

}  // namespace
}  // namespace xov::console
