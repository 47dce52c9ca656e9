// The index's text on a real terminal: a UTF-8 index read in UTF-8 (Alt-E
// until the window names it) shows its words with a UTF-8 locale, and
// their ASCII stand-ins without one; wide terminals show more of a row.
#include <string>

#include "console/colours.h"
#include "harness/xov_launcher.h"

namespace xov::e2e {
namespace {

// Alt-E as terminals send it, until the window names UTF-8; then a key
// that only closes the window.
bool ViewAsUtf8(PtySession& s) {
  for (int tries = 0; tries < 3; ++tries) {
    s.Send(
        "\x1b"
        "e");
    if (!s.WaitForText("Text shown as ")) return false;
    s.WaitSettled();
    if (s.ScreenText().find("Text shown as UTF-8") != std::string::npos) {
      s.Send("x");
      return s.WaitUntil([&] { return s.ScreenText().find("Text shown as") == std::string::npos; });
    }
  }
  return false;
}

std::string Utf8Index() {
  return IndexFile("cafe.txt", 2048,
                   "Caf\xC3\xA9 cr\xC3\xA8me \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E notes") +
         IndexFile("th\xC3\xA9.txt", 1024, "e\xCC\x81t\xC3\xA9");
}

// The emulator's cell right of a wide character.
constexpr char32_t kTail = static_cast<char32_t>(-1);

struct LocaleCase {
  const char* lang;
  // The first description as the terminal shows it from column 26; '|'
  // stands for the right half of a wide character.
  std::u32string row1;
  std::u32string row2;  // columns 1-9
  char32_t mark;        // on the letter in column 26 of row 2
};

class Utf8IndexShows : public testing::TestWithParam<LocaleCase> {};

TEST_P(Utf8IndexShows, ItsWordsInUtf8View) {
  const LocaleCase& c = GetParam();
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), Utf8Index());
  PtySession s(XovOptions({dir.Path(),
                           {},
                           "xterm-256color",
                           80,
                           25,
                           {},
                           {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", c.lang}}}));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  ASSERT_TRUE(ViewAsUtf8(s)) << s.ScreenText();
  s.WaitSettled();
  std::u32string want = c.row1, row1, row2;
  for (char32_t& ch : want)
    if (ch == U'|') ch = kTail;
  for (int col = 26; col < 26 + static_cast<int>(want.size()); ++col) row1 += s.Cell(col, 1).ch;
  for (int col = 1; col <= 9; ++col) row2 += s.Cell(col, 2).ch;
  EXPECT_EQ(row1, want) << s.ScreenText();
  EXPECT_EQ(s.Cell(26 + static_cast<int>(want.size()), 1).ch, U' ');
  EXPECT_EQ(row2, c.row2) << s.ScreenText();
  EXPECT_EQ(s.Cell(23, 2).ch, U'1') << "the size stays in column 23";
  EXPECT_EQ(s.Cell(26, 2).ch, U'e');
  EXPECT_EQ(s.Cell(26, 2).mark, c.mark);
  EXPECT_EQ(s.Cell(27, 2).ch, U't') << "the mark takes no cell";
  QuitNormally(s);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Utf8IndexShows,
    testing::Values(LocaleCase{"C.UTF-8", U"Café crème 日|本|語| notes", U"thé.txt  ", U'\u0301'},
                    // Stand-ins: a wide character's two cells show "? ".
                    LocaleCase{"C", U"Cafe creme ? ? ?  notes", U"the.txt  ", 0}),
    [](const auto& info) { return std::string(info.param.lang[1] == '\0' ? "C" : "Utf8"); });

// A description of 300 characters on terminals of 80, 120 and 200 columns:
// from column 26 the row shows as much of it as the width holds, the last
// column left blank as at 80 columns, and the bar's colours reach the end.
class WideRows : public testing::TestWithParam<int> {};

TEST_P(WideRows, ALongDescriptionShowsAsMuchAsTheWidthHolds) {
  const int cols = GetParam();
  std::string desc;
  for (int i = 0; i < 300; ++i) desc += static_cast<char>(i % 10 == 9 ? ' ' : 'a' + i / 10 % 26);
  TempDir dir;
  WriteWhole(dir.File("00index.txt"),
             IndexFile("long.txt", 1024, desc) + IndexFile("next.txt", 1024, desc));
  PtySession s(XovOptions({dir.Path(), {}, "xterm-256color", cols, 25}));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  const std::string shown = desc.substr(0, static_cast<size_t>(cols - 26)) + " ";
  for (int row : {1, 2}) {
    const std::string text = s.RowText(row);
    ASSERT_EQ(text.size(), static_cast<size_t>(cols));
    EXPECT_EQ(text.substr(25), shown) << cols << " columns, row " << row;
  }
  EXPECT_EQ(s.Cell(cols, 1).bg, console::HiBack);
  EXPECT_EQ(s.Cell(cols, 2).bg, console::Back);
  QuitNormally(s);
}

INSTANTIATE_TEST_SUITE_P(Widths, WideRows, testing::Values(80, 120, 200));

// 300 wide characters where the room ends in the middle of one: the row
// shows the characters that fit whole and a blank where half would go.
TEST(WideRows, AWideCharacterIsNeverCutInHalf) {
  const int cols = 121;  // room for 95 columns of description: 47 characters
  std::string desc;
  for (int i = 0; i < 300; ++i) desc += "\xE6\x97\xA5";  // U+65E5
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), IndexFile("wide.txt", 1024, desc));
  PtySession s(XovOptions({dir.Path(), {}, "xterm-256color", cols, 25}));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cell(26, 1).ch == U'\u65E5'; })) << s.ScreenText();
  for (int col = 26; col <= 118; col += 2) {
    EXPECT_EQ(s.Cell(col, 1).ch, U'\u65E5') << col;
    EXPECT_EQ(s.Cell(col + 1, 1).ch, kTail) << col + 1;
  }
  EXPECT_EQ(s.Cell(120, 1).ch, U' ');
  EXPECT_EQ(s.Cell(121, 1).ch, U' ');
  EXPECT_EQ(s.Cell(121, 1).bg, console::HiBack);
  QuitNormally(s);
}

}  // namespace
}  // namespace xov::e2e
