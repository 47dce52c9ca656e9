// Rows of non-ASCII text in each encoding, drawn and shown on the headless
// screen and compared cell by cell: what each cell shows, not its bytes.
#include <vector>

#include "browser/item_rows.h"
#include "browser/session.h"
#include "browser/status_line.h"
#include "browser_fixture.h"
#include "console/screen.h"

namespace xov::browser::testing {
namespace {

using console::Encoding;

// What cells first..first+n-1 of a shown row show, one string per cell ("" for
// the right half of a wide character).
std::vector<std::u32string> Shown(const console::HeadlessPlatform& s, int row, int first, int n) {
  std::vector<std::u32string> cells;
  for (int x = first; x < first + n; ++x) cells.push_back(s.GlyphsAt(x, row));
  return cells;
}

std::vector<std::u32string> Each(std::u32string_view text) {
  std::vector<std::u32string> cells;
  for (char32_t c : text) cells.emplace_back(1, c);
  return cells;
}

class RowCellsTest : public BrowserTest {
 protected:
  // Draws one file row (as the bar, so every cell has its colour) with
  // `desc` from column 26 in `enc`, and shows it.
  void DrawDesc(std::string_view desc, Encoding enc, std::string_view name = "a.txt") {
    console::SetViewEncoding(enc);
    root.AddFile(name, desc, 1024);
    ShowFileRow(*root.FileL(), 0, true);
    console::ShowScr();
  }
};

TEST_F(RowCellsTest, DescriptionsShowInTheChosenEncoding) {
  struct Case {
    const char* what;
    std::string desc;
    Encoding enc;
    std::vector<std::u32string> cells;  // from column 26
  } cases[] = {
      {"ASCII, UTF-8", "plain", Encoding::Utf8, Each(U"plain ")},
      {"ASCII, Latin-1", "plain", Encoding::Latin1, Each(U"plain ")},
      {"ASCII, code page", "plain", Encoding::Cp437, Each(U"plain ")},
      {"Latin-1 letters", "f\xFCr \xC9t\xE9", Encoding::Latin1, Each(U"für Été ")},
      {"Latin-1 read as code page 437", "f\xFCr", Encoding::Cp437, Each(U"f\u207Fr ")},
      {"Windows-1252 letters, and its holes", "\x80\x81\x8A\x9F", Encoding::Latin1,
       Each(U"\u20AC\uFFFD\u0160\u0178 ")},
      {"UTF-8 accents", "caf\xC3\xA9 \xC3\xBC", Encoding::Utf8, Each(U"café ü ")},
      {"UTF-8 read as code page 437", "caf\xC3\xA9", Encoding::Cp437, Each(U"caf\u251C\u2310 ")},
      {"UTF-8 read as Latin-1", "caf\xC3\xA9", Encoding::Latin1, Each(U"caf\u00C3\u00A9 ")},
      {"CJK takes two cells each",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E!",
       Encoding::Utf8,
       {U"日", U"", U"本", U"", U"語", U"", U"!", U" "}},
      {"combining marks stay on their letter",
       "e\xCC\x81t\xC3\xA9 a\xCC\x88\xCC\x83",
       Encoding::Utf8,
       {U"e\u0301", U"t", U"é", U" ", U"a\u0308\u0303", U" "}},
      {"a mark with no letter before it stands on a blank",
       "\xCC\x81x",
       Encoding::Utf8,
       {U" \u0301", U"x", U" "}},
      {"more marks than a cell holds are dropped",
       "o\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85.",
       Encoding::Utf8,
       {U"o\u0301\u0302\u0303\u0304", U".", U" "}},
      {"invalid bytes, one U+FFFD each, the next character kept",
       "a\xFF"
       "b\xC3("
       "\xC0\xAF"
       "c",
       Encoding::Utf8, Each(U"a\uFFFDb\uFFFD(\uFFFD\uFFFDc ")},
      {"a sequence cut short is one U+FFFD", "\xE6\x97.", Encoding::Utf8, Each(U"\uFFFD. ")},
      {"surrogates and values past U+10FFFF are invalid", "\xED\xA0\x80\xF4\x90\x80\x80",
       Encoding::Utf8, Each(U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD ")},
      {"control bytes keep their code page glyphs in UTF-8", "\x01\x1B\x7F", Encoding::Utf8,
       Each(U"\u263A\u2190\u2302 ")},
      {"control bytes keep their code page glyphs in Latin-1", "\x07\x1A", Encoding::Latin1,
       Each(U"\u2022\u2192 ")},
      {"C1 controls in UTF-8 are no characters to show", "\xC2\x85\xC2\x9B", Encoding::Utf8,
       Each(U"\uFFFD\uFFFD ")},
      {"bidirectional controls are no marks to send the terminal",
       "a\xE2\x80\xAE"
       "b\xE2\x81\xA6\xE2\x80\x8F"
       "c",
       Encoding::Utf8, Each(U"a\uFFFDb\uFFFD\uFFFDc ")},
  };
  for (const Case& c : cases) {
    DrawDesc(c.desc, c.enc);
    EXPECT_EQ(Shown(screen, 1, 26, static_cast<int>(c.cells.size())), c.cells) << c.what;
    EXPECT_EQ(screen.GlyphsAt(80, 1), U" ") << c.what;
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(screen.AttrAt(x, 1), 0x71) << c.what << " col " << x;
  }
}

TEST_F(RowCellsTest, AWideCharacterAtTheLastColumnIsNeverCutInHalf) {
  // A long name moves the description: it starts 5 columns after the name,
  // past the size "1" between single and double blanks.
  struct Case {
    int name_len;
    int wide_col;         // where the wide character stands, 0 when cut off
    std::u32string last;  // what column 80 shows
  } cases[] = {{72, 0, U" "}, {71, 79, U""}, {70, 78, U"x"}};
  for (const Case& c : cases) {
    Restart();
    DrawDesc("aaa\xE6\x97\xA5xx", Encoding::Utf8,
             std::string(static_cast<size_t>(c.name_len), 'n'));
    EXPECT_EQ(screen.GlyphsAt(c.name_len + 7, 1), U"a") << c.name_len;
    if (c.wide_col != 0) {
      EXPECT_EQ(screen.GlyphsAt(c.wide_col, 1), U"日") << c.name_len;
      EXPECT_EQ(screen.GlyphsAt(c.wide_col + 1, 1), U"") << c.name_len;
    }
    EXPECT_EQ(screen.GlyphsAt(80, 1), c.last) << c.name_len;
    EXPECT_EQ(console::WhereY(), 2) << "nothing spilled into the next row";
  }
}

TEST_F(RowCellsTest, ANameCountsItsCellsSoTheSizeStaysInColumn23) {
  struct Case {
    std::string name;
    Encoding enc;
    std::vector<std::u32string> cols1to10;
  } cases[] = {
      {"caf\xC3\xA9.txt", Encoding::Utf8, Each(U"café.txt  ")},
      {"caf\xC3\xA9.txt", Encoding::Cp437, Each(U"caf\u251C\u2310.txt ")},
      {"\xE6\x97\xA5.txt",
       Encoding::Utf8,
       {U"日", U"", U".", U"t", U"x", U"t", U" ", U" ", U" ", U" "}},
      {"f\xFC.zip", Encoding::Latin1, Each(U"fü.zip    ")},
  };
  for (const Case& c : cases) {
    Restart();
    DrawDesc("desc", c.enc, c.name);
    EXPECT_EQ(Shown(screen, 1, 1, 10), c.cols1to10) << c.name;
    EXPECT_EQ(screen.GlyphsAt(23, 1), U"1") << c.name;
    EXPECT_EQ(screen.GlyphsAt(26, 1), U"d") << c.name;
  }
}

TEST_F(RowCellsTest, TheByteOfATextCellIsACodePageStandIn) {
  // What a byte reader of the image (and a terminal without UTF-8, through
  // the code page's ASCII stand-ins) sees.
  DrawDesc("caf\xC3\xA9 \xE6\x97\xA5\xEF\xBF\xBD", Encoding::Utf8);
  EXPECT_EQ(screen.RowText(1).substr(25, 8), "caf\x82 ? ?");
}

TEST_F(RowCellsTest, TheStatusPathIsLaidOutInCellsAndCutAtItsStart) {
  Status.Init();
  console::SetViewEncoding(Encoding::Utf8);
  const std::string cjk = "\xE6\x97\xA5";
  struct Case {
    std::string path;
    std::vector<std::u32string> field;  // columns 22-59
  } cases[] = {
      {"/caf\xC3\xA9",
       [] {
         auto v = Each(U"/café");
         v.resize(38, U" ");
         return v;
       }()},
      // 20 wide characters are 40 cells: "..." and the last 35 cells, whose
      // first is the right half of a character and so a blank.
      {"/" +
           [&] {
             std::string s;
             for (int i = 0; i < 20; ++i) s += cjk;
             return s;
           }(),
       [] {
         std::vector<std::u32string> v = Each(U"... ");
         for (int i = 0; i < 17; ++i) {
           v.push_back(U"日");
           v.push_back(U"");
         }
         return v;
       }()},
  };
  for (const Case& c : cases) {
    Status.SetDir(c.path);
    console::ShowScr();
    EXPECT_EQ(Shown(screen, 25, 22, 38), c.field) << c.path;
    EXPECT_EQ(screen.GlyphsAt(62, 25), U"\u2502");
  }
}

}  // namespace
}  // namespace xov::browser::testing
