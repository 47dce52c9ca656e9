// The search and help windows end to end: Alt keys as Esc-prefixed
// letters, the search window's cells while typing, the bar moved to each
// match and the repeat, F1 as each terminal sends it, the help text's cells
// and colours, and that the key closing help does nothing else.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/cp437.h"
#include "harness/pty_session.h"
#include "harness/xov_launcher.h"
#include "support/help_text.h"

namespace xov::e2e {
namespace {

using namespace xov::console;
using namespace xov::e2e::keys;

// Opens /os2/utils of the sample index (33 entries).
void OpenUtils(PtySession& s) {
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  s.Send("o");
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root"));
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/5", "/os2"));
  s.Send(kEnter);
  ASSERT_TRUE(WaitForStatus(s, "1/33", "/os2/utils"));
}

// `under` with columns first..last (1-based) replaced by `text`.
std::string Over(const std::string& under, int first, const std::string& text) {
  return under.substr(0, first - 1) + text + under.substr(first - 1 + text.size());
}

std::string Blanks(int n) {
  return std::string(n, ' ');
}

// The search window over list rows 10-13 (`under`), `typed` in its field.
void ExpectSearchWindow(const PtySession& s, const std::vector<std::string>& under,
                        const std::string& typed) {
  std::string field = typed;
  field.resize(28, ' ');
  EXPECT_EQ(s.RowText(10), Over(under[0], 20, Blanks(40)));
  EXPECT_EQ(s.RowText(11), Over(under[1], 20, "  Search: " + field + Blanks(4)));
  EXPECT_EQ(s.RowText(12), Over(under[2], 20, Blanks(42)));
  EXPECT_EQ(s.RowText(13), Over(under[3], 22, Blanks(40)));
  ExpectColours(s, 10, 20, 59, MenuCol, MenuBack);
  ExpectColours(s, 11, 20, 29, MenuCol, MenuBack);
  ExpectColours(s, 11, 30, 57, InCol, InBack);
  ExpectColours(s, 11, 58, 59, MenuCol, MenuBack);
  ExpectColours(s, 12, 20, 59, MenuCol, MenuBack);
  for (int row : {11, 12}) ExpectBackground(s, row, 60, 61, ShadeBack);
  ExpectBackground(s, 13, 22, 61, ShadeBack);
  // The list around the window is untouched.
  ExpectBackground(s, 10, 60, 61, Back);
  ExpectBackground(s, 13, 20, 21, Back);
  EXPECT_EQ(s.CursorPos(), std::make_pair(30 + static_cast<int>(typed.size()), 11));
}

bool SearchWindowOpen(const PtySession& s) {
  return s.RowText(11).substr(19, 10) == "  Search: ";
}

// Alt-S, the typed text shown as it is typed, then Enter or Esc.
void Search(PtySession& s, const char* alt, const std::string& text, const char* end) {
  const std::vector<std::string> under = Rows(s, 10, 13);
  s.Send(alt);
  ASSERT_TRUE(s.WaitUntil([&] { return SearchWindowOpen(s); })) << s.ScreenText();
  s.WaitSettled(100);
  ExpectSearchWindow(s, under, "");
  s.Send(text);
  ASSERT_TRUE(s.WaitUntil([&] { return s.RowText(11).substr(29, text.size()) == text; }));
  s.WaitSettled(100);
  ExpectSearchWindow(s, under, text);
  s.Send(end);
  ASSERT_TRUE(s.WaitUntil([&] { return !SearchWindowOpen(s); }));
}

const std::string kTailRow = FileRow("tail.zip", 8, "Last lines of a file, and follow");

TEST(Search, AltSTypeEnterThenAltARepeatsAndAltFLikewise) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  OpenUtils(s);
  const std::vector<std::string> page = Rows(s, 1, 24);

  // diff.zip, "GNU diff 2.3 for OS/2", is entry 11; the case is folded.
  Search(s, "\x1bs", "gnu", kEnter);
  ASSERT_TRUE(WaitForStatus(s, "11/33", "/os2/utils")) << s.ScreenText();
  for (int row = 1; row <= 24; ++row) {
    if (row == 1 || row == 11) continue;
    EXPECT_EQ(s.RowText(row), page[row - 1]) << row;
  }
  ExpectColours(s, 11, 1, 80, FileHiCol, HiBack);
  ExpectColours(s, 1, 1, 80, DirCol, Back);

  // Esc cancels and keeps "gnu" for Alt-A.
  Search(s, "\x1bs", "tail", kEsc);
  ASSERT_TRUE(WaitForStatus(s, "11/33", "/os2/utils"));
  EXPECT_EQ(Rows(s, 10, 13), std::vector<std::string>(page.begin() + 9, page.begin() + 13));

  // Alt-A: find, grep, sed, then round past the end to diff again.
  for (const char* pos : {"14/33", "15/33", "24/33", "11/33"}) {
    s.Send(
        "\x1b"
        "a");
    ASSERT_TRUE(WaitForStatus(s, pos, "/os2/utils")) << pos << "\n" << s.ScreenText();
  }

  // Alt-F: tail.zip is off the page; the list scrolls to put it on row 24.
  Search(s,
         "\x1b"
         "f",
         "TAIL", kEnter);
  ASSERT_TRUE(WaitForStatus(s, "26/33", "/os2/utils")) << s.ScreenText();
  EXPECT_EQ(s.RowText(1), page[2]);
  EXPECT_EQ(s.RowText(22), page[23]);
  EXPECT_EQ(s.RowText(23), FileRow("sort.zip", 20, "Sort lines, with many keys"));
  EXPECT_EQ(s.RowText(24), kTailRow);
  ExpectColours(s, 24, 1, 80, FileHiCol, HiBack);

  QuitNormally(s);
  EXPECT_EQ(s.Bells(), 0);
}

using test_support::HelpText;

// Rows 3-23 with the help window over `under` (rows 1-25 before it).
void ExpectHelpText(const PtySession& s, const std::vector<std::string>& under) {
  for (int row = 3; row <= 22; ++row) {
    std::string line(HelpText[row - 3]);
    line.resize(60, ' ');
    // The text's cells as the terminal shows them (the mark is U+221A).
    std::string glyphs;
    for (char c : line) AppendUtf8(glyphs, Cp437Glyph(static_cast<uint8_t>(c)));
    const std::string beside = row >= 4 ? Over(under[row - 1], 70, "  ") : under[row - 1];
    EXPECT_EQ(s.RowText(row), beside.substr(0, 9) + glyphs + beside.substr(69)) << "row " << row;
  }
  EXPECT_EQ(s.RowText(23), Over(under[22], 12, Blanks(60)));
  for (int row : {1, 2, 24, 25}) EXPECT_EQ(s.RowText(row), under[row - 1]) << row;
}

bool HelpOpen(const PtySession& s) {
  return s.RowText(4).substr(34, 9) == "Xov HELP:";
}

TEST(Help, CellsAndColours) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  OpenUtils(s);
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/33", "/os2/utils"));
  const std::vector<std::string> under = Rows(s, 1, 25);
  s.Send(kF1);
  ASSERT_TRUE(s.WaitUntil([&] { return HelpOpen(s); })) << s.ScreenText();
  s.WaitSettled(100);
  ExpectHelpText(s, under);
  for (int row = 3; row <= 22; ++row) ExpectColours(s, row, 10, 69, MenuCol, MenuBack);
  for (int row = 4; row <= 22; ++row) ExpectBackground(s, row, 70, 71, ShadeBack);
  ExpectBackground(s, 23, 12, 71, ShadeBack);
  // Outside the window and its shadow the list shows as before.
  ExpectColours(s, 3, 70, 71, FileCol, Back);
  ExpectColours(s, 23, 10, 11, FileCol, Back);
  ExpectColours(s, 2, 1, 80, FileHiCol, HiBack);
  ExpectColours(s, 3, 1, 9, FileCol, Back);

  // Closing redraws the covered rows: the same entries, the bar kept.
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return !HelpOpen(s); }));
  s.WaitSettled(100);
  EXPECT_EQ(Rows(s, 1, 25), under);
  for (int row = 3; row <= 23; ++row) ExpectColours(s, row, 1, 80, FileCol, Back);
  QuitNormally(s);
}

struct HelpCase {
  const char* name;
  const char* term;
  const char* open;
  const char* close;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpKeys : public testing::TestWithParam<HelpCase> {};

// Each way of opening help, and a key that closes it with no other effect:
// the screen is as before and the program still runs; then Esc quits.
TEST_P(HelpKeys, OpenThenAnyKeyCloses) {
  const HelpCase& c = GetParam();
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}, 80, 25, c.term));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  s.Send(kDown);
  ASSERT_TRUE(WaitForStatus(s, "2/8", "Root"));
  const std::vector<std::string> under = Rows(s, 1, 25);
  s.Send(c.open);
  ASSERT_TRUE(s.WaitUntil([&] { return HelpOpen(s); })) << s.ScreenText();
  s.WaitSettled(100);
  ExpectHelpText(s, under);

  s.Send(c.close);
  ASSERT_TRUE(s.WaitUntil([&] { return !HelpOpen(s); })) << s.ScreenText();
  s.WaitSettled(200);
  EXPECT_EQ(Rows(s, 1, 25), under);
  EXPECT_FALSE(s.WaitExit(100).has_value()) << "the closing key quit the program";
  EXPECT_EQ(s.Bells(), 0);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer);

  QuitNormally(s);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, HelpKeys,
    testing::Values(HelpCase{"XtermF1ClosedByEsc", "xterm-256color", "\x1bOP", "\x1b"},
                    HelpCase{"RxvtF1ClosedByEnter", "rxvt-unicode-256color", "\x1b[11~", "\r"},
                    HelpCase{"LinuxF1ClosedByDown", "linux", "\x1b[[A", "\x1b[B"},
                    HelpCase{"TmuxF1ClosedByPgDn", "tmux-256color", "\x1bOP", "\x1b[6~"},
                    HelpCase{"AltHClosedByLetter", "xterm-256color", "\x1bh", "d"},
                    HelpCase{"QuestionMarkClosedByF1", "xterm-256color", "?", "\x1bOP"},
                    HelpCase{"UpperAltHClosedByAltA", "xterm-256color", "\x1bH",
                             "\x1b"
                             "a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xov::e2e
