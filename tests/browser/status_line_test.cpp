// The status line: template, bars, colours, the two fields and their limits.
#include "browser/status_line.h"

#include "browser/session.h"
#include "browser_fixture.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using console::Screen;

// Checks the status line cell by cell: its fixed text and bars, the position field on the left,
// the path field in the middle, and how it stretches on wider screens. The tests call the line
// directly and read the image being drawn, which can be ahead of what was last shown; the resize
// test runs a whole session and compares its frames. Init has to come before the fields are set.
// The text below is the line at 80 columns, with blanks where the two bars go.
constexpr char Template[] =
    " Pos:           Dir:                                           Xov v0.9 by Drel ";

class StatusLineTest : public BrowserTest {
 protected:
  // Reads the image as drawn so far, so a field can be checked without showing the screen.
  std::string Cells(int first, int last, int row = 25) {
    std::string s;
    for (int x = first; x <= last; ++x) s += static_cast<char>(Screen(x, row).Chr);
    return s;
  }
  // The background is the high half of the colour byte. Drawing the line must leave the current
  // colour on blue (1), or what is written next would take the line's cyan.
  int BackgroundNow() { return console::Attr >> 4; }
};

TEST_F(StatusLineTest, InitDrawsTheTemplateWithBlueBarsAndShowsIt) {
  Status.Init();
  Frame f = screen.Now();
  ASSERT_EQ(f.shows, 1);
  std::string expected = Template;
  // String index 14 is column 15, and index 61 is column 62.
  expected[14] = static_cast<char>(179);
  expected[61] = static_cast<char>(179);
  EXPECT_EQ(f.Row(25), expected);
  for (int x = 1; x <= 80; ++x)
    EXPECT_EQ(f.Attr(x, 25), (x == 15 || x == 62) ? 0x31 : 0x30) << "column " << x;
  EXPECT_EQ(BackgroundNow(), 1);
}

// Up to 7 characters start at column 7, after the label. Longer text ends at column 13 and covers
// the label: "1000/1000" begins at column 5. The cases share one line without a new Init, so 9/12
// after 10/12 shows that the old last digit is cleared, and 1/1 that the label comes back.
TEST_F(StatusLineTest, PositionFieldKeepsNoStaleCharactersAndGivesWayLeftWhenWide) {
  Status.Init();
  struct Case {
    int64_t pos, count;
    const char* cols1to14;
  } cases[] = {
      {3, 120, " Pos: 3/120   "},
      {510, 510, " Pos: 510/510 "},
      {10, 12, " Pos: 10/12   "},
      {9, 12, " Pos: 9/12    "},
      {1000, 1000, "    1000/1000 "},
      {999999, 999999, "999999/999999 "},
      {7, 999999, "     7/999999 "},
      {1, 1, " Pos: 1/1     "},
      // Wider still: the count in thousands or millions, never cut.
      {1000000, 1000000, "1000000/1000k "},
      {461540, 1000000, " 461540/1000k "},
      {1, 1000000, "    1/1000000 "},
      {12345678, 12345678, " 12345678/12M "},
      {123456789012LL, 123456789012LL, "89012/123456M "},
  };
  for (const Case& c : cases) {
    Status.SetPos(c.pos, c.count);
    EXPECT_EQ(Cells(1, 14), c.cols1to14) << c.pos << "/" << c.count;
    EXPECT_EQ(Screen(15, 25).Chr, 179);
    EXPECT_EQ(Screen(15, 25).Attr, 0x31);
    EXPECT_EQ(Cells(16, 20), " Dir:");
    EXPECT_EQ(Screen(7, 25).Attr, 0x30);
    EXPECT_EQ(BackgroundNow(), 1);
  }
}

// The field has 38 columns. A path of 39 characters becomes "..." and its last 35, and the short
// path after the long ones must blank out what they left.
TEST_F(StatusLineTest, PathFieldShowsRootAndCutsLongPathsToTheirEnd) {
  Status.Init();
  std::string p38 = "/" + std::string(37, 'a');
  std::string p48 = "/abcdefghij/klmnopqrst/uvwxyz0123/456789ABCD/EFG";
  ASSERT_EQ(p48.size(), 48u);
  struct Case {
    std::string path, field;  // field: columns 22-59
  } cases[] = {
      {"", "Root" + std::string(34, ' ')},
      {"/pub/os2", "/pub/os2" + std::string(30, ' ')},
      {p38, p38},
      {p38 + "Z", "..." + p38.substr(4) + "Z"},
      {p48, "..." + p48.substr(13)},
      {"/x", "/x" + std::string(36, ' ')},
  };
  for (const Case& c : cases) {
    Status.SetDir(c.path);
    EXPECT_EQ(Cells(22, 59), c.field) << c.path;
    EXPECT_EQ(Cells(60, 61), "  ");
    EXPECT_EQ(Screen(62, 25).Chr, 179);
    EXPECT_EQ(Cells(63, 80), " Xov v0.9 by Drel ");
    EXPECT_EQ(BackgroundNow(), 1);
  }
}

TEST_F(StatusLineTest, FieldsChangeOnlyTheImageUntilTheNextRefresh) {
  Status.Init();
  Status.SetPos(4, 9);
  Status.SetDir("/pub");
  // Still the one show made by Init: the shown screen has blanks where the new position is already
  // drawn in the image.
  EXPECT_EQ(screen.Now().shows, 1);
  EXPECT_EQ(screen.Now().Cols(25, 7, 9), "   ");
}

// On a wider terminal the line spans the width: the path field grows, the
// right bar and the program's name keep to the right end.
class WideStatusLineTest : public BrowserTest, public ::testing::WithParamInterface<int> {
 protected:
  // 25 rows, and the width under test as the number of columns.
  WideStatusLineTest() : BrowserTest(25, GetParam()) {}
};

TEST_P(WideStatusLineTest, TheLineSpansTheWidthAndThePathFieldGrows) {
  const int w = GetParam();
  Status.Init();
  std::string expected =
      " Pos:           Dir:" + std::string(static_cast<size_t>(w - 37), ' ') + "Xov v0.9 by Drel ";
  expected[14] = static_cast<char>(179);
  expected[static_cast<size_t>(w - 19)] = static_cast<char>(179);
  EXPECT_EQ(screen.Now().Row(25), expected);
  // At width 80 this would give the usual 38 columns, 22 to 59; at 81 it is 39 and at 200 it is
  // 158.
  const int field = w - 21 - 22 + 1;  // columns 22 to three before the right bar
  const std::string whole = "/" + std::string(static_cast<size_t>(field - 1), 'p');
  struct Case {
    std::string path, field;
  } cases[] = {
      {whole, whole},
      {whole + "Z", "..." + whole.substr(4) + "Z"},
      {"/pub", "/pub" + std::string(static_cast<size_t>(field - 4), ' ')},
  };
  for (const Case& c : cases) {
    Status.SetDir(c.path);
    std::string got;
    for (int x = 22; x <= w - 21; ++x) got += static_cast<char>(Screen(x, 25).Chr);
    EXPECT_EQ(got, c.field) << w;
    EXPECT_EQ(Screen(w - 18, 25).Chr, 179);
    EXPECT_EQ(Screen(w - 20, 25).Chr, ' ');
    for (int x = 1; x <= w; ++x)
      ASSERT_EQ(Screen(x, 25).Attr >> 4, 3) << "column " << x << " of " << w;
  }
}

// A size change to another width redraws every row and the status line
// at the new width before the next key is read.
TEST_F(StatusLineTest, AResizeToAnotherWidthRedrawsEverythingAtIt) {
  root.AddFile("a.txt", "first", 1024);
  root.AddFile("b.txt", "second", 1024);
  screen.Resize(30, 132);
  screen.Resize(25, 80);
  Browse();
  const auto& fr = screen.frames();
  // The first drawing and one frame for each resize. Both resizes are queued like keys.
  ASSERT_EQ(fr.size(), 3u);
  const Frame& wide = fr[1];
  EXPECT_EQ(wide.cols, 132);
  EXPECT_EQ(wide.rows, 30);
  // The name takes the last 17 columns, and the bar stands at the width less 18, here column 114.
  EXPECT_EQ(wide.Cols(30, 116, 132), "Xov v0.9 by Drel ");
  EXPECT_EQ(wide.Chr(114, 30), 179);
  EXPECT_EQ(wide.Cols(30, 16, 25), " Dir: Root");
  // Rows must be coloured to the new right edge, also past column 80 where nothing stood before.
  for (int x = 1; x <= 132; ++x) {
    ASSERT_EQ(wide.Attr(x, 1), 0x71) << "the bar, column " << x;
    ASSERT_EQ(wide.Attr(x, 2) >> 4, 1) << "the second row, column " << x;
  }
  EXPECT_EQ(fr[2].Row(25), fr[0].Row(25)) << "back at 80 columns as before";
  EXPECT_EQ(fr[2].Row(1), fr[0].Row(1));
}

// 81 is the narrowest width at which the path field grows, by a single column.
INSTANTIATE_TEST_SUITE_P(Widths, WideStatusLineTest, ::testing::Values(81, 120, 200));

}  // namespace
}  // namespace xov::browser::testing
