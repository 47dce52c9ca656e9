// The index's text on a real terminal: a UTF-8 index read in UTF-8 (Alt-E
// until the window names it) shows its words with a UTF-8 locale, and
// their ASCII stand-ins without one; wide terminals show more of a row.
#include <string>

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

}  // namespace
}  // namespace xov::e2e
