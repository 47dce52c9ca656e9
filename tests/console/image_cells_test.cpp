// The image's cells beyond their bytes: code points, wide characters and
// marks, kept whole when other writes cover part of them.
#include <gtest/gtest.h>

#include "console/headless_platform.h"
#include "console/screen.h"
#include "console/text_cells.h"

namespace xov::console {
namespace {

class ImageCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachPlatform(platform); }
  void TearDown() override { DetachPlatform(); }
  // Writes `utf8` laid out from column x of row y.
  void Put(int x, int y, std::string_view utf8) {
    // One cell per byte is enough for these texts: a wide character has three bytes for two cells,
    // and a combining mark takes no cell. The extra one keeps the buffer from being empty for an
    // empty text.
    std::vector<Cell> cells(utf8.size() + 1);
    int64_t n =
        LayOutText(utf8, Encoding::Utf8, cells.data(), 0, static_cast<int64_t>(cells.size()));
    GoToXY(x, y);
    WriteCells(cells.data(), static_cast<uint32_t>(n));
  }
  // A wide character appears whole in its left column and as an empty string in its right one,
  // which tells that half from a blank, U" ".
  std::vector<std::u32string> Row(int y, int first, int last) {
    std::vector<std::u32string> out;
    for (int x = first; x <= last; ++x) out.push_back(Glyphs(x, y));
    return out;
  }
  HeadlessPlatform platform;
};

const std::string kWide = "\xE6\x97\xA5";  // U+65E5

TEST_F(ImageCellsTest, AWriteOverHalfAWideCharacterBlanksTheOtherHalf) {
  struct Case {
    const char* what;
    int x;  // where "#" is written over the wide character at columns 10-11
    std::vector<std::u32string> cols9to12;
  } cases[] = {
      {"over its left half", 10, {U"a", U"#", U" ", U"b"}},
      {"over its right half", 11, {U"a", U" ", U"#", U"b"}},
      {"beside it", 12, {U"a", U"日", U"", U"#"}},
  };
  for (const Case& c : cases) {
    Put(9, 3, "a" + kWide + "b");
    ASSERT_EQ(Row(3, 9, 12), (std::vector<std::u32string>{U"a", U"日", U"", U"b"}));
    GoToXY(c.x, 3);
    WriteStr("#");
    EXPECT_EQ(Row(3, 9, 12), c.cols9to12) << c.what;
    // The first write has damaged the row, so it is laid out afresh before the same column is
    // overwritten by a blank.
    Put(9, 3, "a" + kWide + "b");
    GoToXY(c.x, 3);
    WriteSp(1);
    std::vector<std::u32string> blank = c.cols9to12;
    // Column 9 is index 0; for x = 11 this turns the "#" at index 2 into the blank that WriteSp
    // writes.
    blank[static_cast<size_t>(c.x - 9)] = U" ";
    EXPECT_EQ(Row(3, 9, 12), blank) << c.what << ", by blanks";
  }
}

// The accent shares the cell of its e, so x lands in column 2. The mark has to reach the platform
// with ShowScr, yet vanish when the cell is rewritten or the image cleared.
TEST_F(ImageCellsTest, MarksGoWithTheirCellAndTheImageClears) {
  Put(1, 1, "e\xCC\x81x");
  EXPECT_EQ(Glyphs(1, 1), U"e\u0301");
  ShowScr();
  EXPECT_EQ(platform.GlyphsAt(1, 1), U"e\u0301");
  EXPECT_EQ(platform.RowText(1).substr(0, 2), "ex") << "the byte is the letter";
  GoToXY(1, 1);
  WriteStr("o");
  EXPECT_EQ(Glyphs(1, 1), U"o") << "a new character has no marks of the old";
  Put(5, 2, kWide + "\xCC\x81");
  ClrScr();
  // Column 1 is looked up on row 1, columns 5 and 6 on row 2; the right half in column 6 must
  // become a real blank, not stay an empty string.
  for (int x : {1, 5, 6}) EXPECT_EQ(Glyphs(x, x == 1 ? 1 : 2), U" ") << x;
}

TEST_F(ImageCellsTest, ANarrowerImageDropsAWideCharacterItCuts) {
  HeadlessPlatform wide(25, 100);
  AttachPlatform(wide);
  // The first character covers columns 80-81, so a cut at 80 leaves only its left half; the one on
  // row 5 ends exactly at 80 and survives.
  Put(80, 4, kWide + kWide);  // columns 80-83
  Put(79, 5, kWide);          // columns 79-80
  ResizeImage(25, 80);
  EXPECT_EQ(Glyphs(80, 4), U" ") << "its right half was cut off";
  EXPECT_EQ(Row(5, 79, 80), (std::vector<std::u32string>{U"日", U""}));
  // Widening again must not bring back anything cut off, nor disturb the character that now ends
  // at the old edge.
  ResizeImage(25, 100);
  EXPECT_EQ(Row(5, 79, 81), (std::vector<std::u32string>{U"日", U"", U" "}));
}

// The left half would fit in the image's very last cell, but the right half has no cell to go to,
// so the whole character is left out.
TEST_F(ImageCellsTest, AWideCharacterCutByTheImagesEndIsNotWrittenHalf) {
  Put(80, 25, kWide);
  EXPECT_EQ(Glyphs(80, 25), U" ");
}

}  // namespace
}  // namespace xov::console
