// Row layouts of files and directories, size rounding, colours, the cut at
// column 80, and the flash of a chosen file.
#include "browser/item_rows.h"

#include "browser_fixture.h"
#include "console/encoding.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using console::Screen;

// Draws single rows straight into the screen image and reads the cells back, with no browsing loop
// in between. A test adds an entry to the root, fetches it again as the root's last file or
// directory, and hands it to the row function with a row index counted from 0, so index 4 is
// screen row 5. Each draw should leave the cursor at column 1 of the row below and the current
// colour back on a blue background, and the tests check both as state that later drawing relies
// on.
class ItemRowsTest : public BrowserTest {
 protected:
  // Columns count from 1 and both ends are included; the cells come from the live screen image,
  // not from a recorded frame.
  std::string Cells(int row, int first, int last) {
    std::string s;
    for (int x = first; x <= last; ++x) s += static_cast<char>(Screen(x, row).Chr);
    return s;
  }
  // The files of earlier loop passes stay in the root, so the last one is the one just added.
  const tree::FileO& LastFile() { return *root.FileL(); }
  const tree::DirO& LastDir() { return *root.DirL(); }
};

// Sizes are shown in units of 1024 bytes, rounded to the nearest with halves going to the even
// number: 512 is 0.5 and gives 0, 1536 is 1.5 and gives 2, 2560 is 2.5 and gives 2, and 3584 is
// 3.5 and gives 4.
TEST_F(ItemRowsTest, FileRowPutsTheRoundedSizeInColumn23) {
  struct Case {
    int32_t size;
    char digit;
  } cases[] = {{0, '0'},    {511, '0'},  {512, '0'},  {513, '1'}, {1535, '1'},
               {1536, '2'}, {2048, '2'}, {2560, '2'}, {3584, '4'}};
  for (const Case& c : cases) {
    root.AddFile("readme.txt", "Read this first", c.size);
    ShowFileRow(LastFile(), 4, false);
    EXPECT_EQ(Cells(5, 1, 25), "readme.txt            " + std::string(1, c.digit) + "  ") << c.size;
    EXPECT_EQ(Cells(5, 26, 80), "Read this first" + std::string(40, ' '));
    EXPECT_EQ(console::WhereX(), 1);
    EXPECT_EQ(console::WhereY(), 6);
  }
}

// Twenty characters, a blank and "100" end at column 24, one past the usual 23, so the description
// starts at 27 instead of 26.
TEST_F(ItemRowsTest, LongNameWithThreeDigitSizePushesTheRestRight) {
  root.AddFile("abcdefghijklmnopqrst", "twenty", 100 * 1024);
  ShowFileRow(LastFile(), 0, false);
  EXPECT_EQ(Cells(1, 1, 32), "abcdefghijklmnopqrst 100  twenty");
}

// The subdirectory count ends at column 17 and the file count at column 23. A name of 16
// characters therefore touches a one-digit count with no blank between them.
TEST_F(ItemRowsTest, DirRowRightAlignsItsCountsOrFollowsTheNameDirectly) {
  struct Case {
    std::string name;
    int dirs, files;
    std::string cols1to25;
  } cases[] = {
      {"os2", 12, 140, "os2            12   140  "},
      {"abcdefghijklmnop", 5, 3, "abcdefghijklmnop5     3  "},
      {"empty", 0, 0, "empty           0     0  "},
  };
  for (const Case& c : cases) {
    root.AddDir(c.name, "Tools");
    tree::DirP d = root.DirL();
    for (int i = 0; i < c.dirs; ++i) d->AddDir("d" + std::to_string(i), "");
    for (int i = 0; i < c.files; ++i) d->AddFile("f" + std::to_string(i), "", 1);
    ShowDirRow(LastDir(), 2, false);
    EXPECT_EQ(Cells(3, 1, 25), c.cols1to25) << c.name;
    EXPECT_EQ(Cells(3, 26, 31), "Tools ");
  }
}

// Here 5 << 20 bytes show as 5120. After 32 name characters that puts the description at column
// 40, from where its 54 characters would run on to column 93.
TEST_F(ItemRowsTest, OverlongRowsAreCutAtColumn80AndNeverSpill) {
  root.AddFile(std::string(32, 'N'), std::string(54, 'D'), 5 << 20);
  root.AddDir(std::string(32, 'M'), std::string(54, 'E'));
  console::GoToXY(1, 3);
  // Written first as a marker: text running over the end of row 2 would overwrite it.
  console::WriteStr("below");
  ShowFileRow(LastFile(), 0, false);
  EXPECT_EQ(Cells(1, 33, 41), " 5120  DD");
  EXPECT_EQ(Cells(1, 80, 80), "D");
  EXPECT_EQ(console::WhereY(), 2);
  EXPECT_EQ(console::WhereX(), 1);
  ShowDirRow(LastDir(), 1, true);
  // Both counts are 0 and follow the 32-character name directly, at columns 33 and 34.
  EXPECT_EQ(Cells(2, 30, 38), "MMM00  EE");
  EXPECT_EQ(Cells(3, 1, 5), "below");
  EXPECT_EQ(console::WhereY(), 3);
  EXPECT_EQ(console::WhereX(), 1);
}

TEST_F(ItemRowsTest, ColoursOfNormalAndHighlightedRows) {
  root.AddFile("a.txt", "file", 10);
  root.AddDir("sub", "dir");
  struct Case {
    bool dir, highlighted;
    uint8_t attr;
  } cases[] = {{false, false, 0x17}, {false, true, 0x71}, {true, false, 0x1F}, {true, true, 0x71}};
  for (const Case& c : cases) {
    if (c.dir)
      ShowDirRow(LastDir(), 7, c.highlighted);
    else
      ShowFileRow(LastFile(), 7, c.highlighted);
    // Columns 40 and 80 lie beyond the text of these rows, so they show that the colour covers the
    // full width.
    for (int x : {1, 40, 80}) EXPECT_EQ(Screen(x, 8).Attr, c.attr) << c.dir << c.highlighted;
    EXPECT_EQ(console::Attr >> 4, 1) << "background left blue";
  }
}

// With no key the flash lasts 15 sleeps of 10 ms, 150 ms in all. A waiting key ends it at once,
// and one that arrives after four sleeps ends it there.
TEST_F(ItemRowsTest, FlashRedrawsTheBarRowShowsItAndWaitsUntilAKeyArrives) {
  struct Case {
    int queued_keys;
    int arrive_after;
    int sleeps;
  } cases[] = {{0, 0, 15}, {1, 0, 0}, {1, 4, 4}};
  for (const Case& c : cases) {
    Restart();
    root.AddFile("pick.zip", "the pick", 4096);
    for (int k = 0; k < c.queued_keys; ++k) screen.Type("x");
    screen.KeyArrivesAfterSleeps(c.arrive_after);
    ShowFileRow(LastFile(), 5, true);
    // No row is passed: the row to flash is the one drawn just before, index 5, which is screen
    // row 6.
    FlashFileRow(LastFile());
    Frame f = screen.Now();
    ASSERT_EQ(f.shows, 1);
    EXPECT_EQ(f.Cols(6, 1, 8), "pick.zip");
    EXPECT_EQ(f.Attr(1, 6), 0x7C);
    EXPECT_EQ(f.Attr(80, 6), 0x7C);
    EXPECT_EQ(screen.sleeps(), c.sleeps);
    for (int ms : screen.sleep_log()) EXPECT_EQ(ms, 10);
    EXPECT_EQ(console::Attr >> 4, 1);
    // The wait looks for a key without taking it, so the list still gets to act on it.
    EXPECT_EQ(screen.ScriptDone(), c.queued_keys == 0) << "the key stays queued";
  }
}

// A wider terminal shows the rest of a row that 80 columns cut, and blanks
// every column after it.
TEST_F(ItemRowsTest, WiderRowsShowWhatTheWidthHoldsAndFillTheRow) {
  struct Case {
    int cols;
    // The description starts at column 40 and is 54 long, so it ends at 93 on any screen wide
    // enough, and at the screen's edge otherwise.
    int last_d;  // column of the description's last character shown
  } cases[] = {{80, 80}, {90, 90}, {93, 93}, {120, 93}, {200, 93}};
  for (const Case& c : cases) {
    // The width must be set before Restart, which sets the screen up anew.
    width = c.cols;
    Restart();
    root.AddFile(std::string(32, 'N'), std::string(54, 'D'), 5 << 20);
    ShowFileRow(LastFile(), 0, true);
    EXPECT_EQ(Cells(1, 33, 40), " 5120  D") << c.cols;
    EXPECT_EQ(Cells(1, 40, c.last_d), std::string(static_cast<size_t>(c.last_d - 39), 'D'))
        << c.cols;
    EXPECT_EQ(Cells(1, c.last_d + 1, c.cols),
              std::string(static_cast<size_t>(c.cols - c.last_d), ' '))
        << c.cols;
    for (int x = 1; x <= c.cols; ++x) ASSERT_EQ(Screen(x, 1).Attr, 0x71) << x << " of " << c.cols;
    EXPECT_EQ(console::WhereY(), 2);
    EXPECT_EQ(console::WhereX(), 1);
  }
}

// A whole description takes at most 54 columns at 80 (the last one stays
// blank, as it always did), counted in cells: a wide character takes two
// and is never cut in half.
TEST_F(ItemRowsTest, DescriptionsTakeTheirColumnsInCellsOfTheEncoding) {
  std::string cjk, accents;
  for (int i = 0; i < 40; ++i) cjk += "\xe6\x97\xa5";  // U+65E5, two columns each
  for (int i = 0; i < 70; ++i) accents += "\xc3\xa9";  // U+00E9, one column each
  struct Case {
    int cols;
    std::string desc;
    char32_t shown;
    // From column 26, 80 columns leave 54 cells, or 27 wide characters, ending at 79. At 81 the
    // 55th cell cannot hold half a character, so the end stays at 79; at 82 a 28th fits and ends
    // at 81.
    int last;  // column of the description's last cell
  } cases[] = {
      {80, accents, U'\u00e9', 79}, {80, cjk, U'\u65e5', 79},      {81, cjk, U'\u65e5', 79},
      {82, cjk, U'\u65e5', 81},     {120, accents, U'\u00e9', 95}, {120, cjk, U'\u65e5', 105},
  };
  for (const Case& c : cases) {
    width = c.cols;
    Restart();
    console::SetViewEncoding(console::Encoding::Utf8);
    root.AddFile("f.txt", c.desc, 1024);
    ShowFileRow(LastFile(), 0, false);
    // Set back before the checks, because a failing ASSERT_EQ leaves the test at once and the
    // encoding would stay changed for whatever runs next.
    console::SetViewEncoding(console::Encoding::Cp437);
    const bool wide = c.shown == U'\u65e5';
    // A wide character's text is looked up in the first of its two cells, hence the step of 2.
    for (int x = 26; x <= c.last; x += wide ? 2 : 1)
      ASSERT_EQ(Screen(x, 1).Text, c.shown) << c.cols << " cols, column " << x;
    for (int x = c.last + 1; x <= c.cols; ++x)
      EXPECT_EQ(Screen(x, 1).Chr, ' ') << c.cols << " cols, column " << x;
  }
}

}  // namespace
}  // namespace xov::browser::testing
