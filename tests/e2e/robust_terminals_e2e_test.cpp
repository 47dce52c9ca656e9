// The real program under the terminals people use: the keys as each one
// sends them, its colours (or reverse video without colour), and the
// terminal sizes, started at and changed to while browsing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/colours.h"
#include "harness/xov_launcher.h"
#include "robust_support/fixtures.h"

namespace xov::e2e::robust {
namespace {

using namespace xov::console;

// The root: one directory, then `files` files f00.zip, f01.zip...
std::string ListIndex(int files) {
  std::string index = IndexDir("sub", "a directory");
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.zip", i);
    index += IndexFile(name, 1024 * (i + 1), "file " + std::to_string(i));
  }
  return index + "\nsub:\n" + IndexFile("in1.zip", 10, "inside") +
         IndexFile("in2.zip", 20, "inside") + "\n";
}

struct TermCase {
  const char* term;
  int colours;  // 0, 8 or 256
  // The bytes the terminal's keys send.
  const char *down, *pgdn, *end, *home, *f1, *backspace;
};

void PrintTo(const TermCase& c, std::ostream* os) {
  *os << c.term;
}

class Terminals : public testing::TestWithParam<TermCase> {};

void ExpectColours(const PtySession& s, const TermCase& t) {
  const CellInfo bar = s.Cell(2, 1), file = s.Cell(2, 2), status = s.Cell(3, s.Rows());
  if (t.colours == 0) {
    EXPECT_TRUE(bar.reverse) << "the bar in reverse video";
    EXPECT_FALSE(file.reverse);
    EXPECT_TRUE(status.reverse);
    EXPECT_EQ(file.fg, -1);
    EXPECT_EQ(file.bg, -1);
    return;
  }
  EXPECT_EQ(bar.bg, HiBack);
  EXPECT_EQ(bar.fg, DirHiCol);
  EXPECT_EQ(file.bg, Back);
  EXPECT_EQ(file.fg, FileCol);
  EXPECT_FALSE(file.bold);
  EXPECT_EQ(status.bg, StatBack);
  EXPECT_EQ(status.fg, StatCol);
}

// A directory row off the bar: white, which 8-colour terminals can only
// show as bold light gray.
void ExpectDirRow(const PtySession& s, const TermCase& t) {
  const CellInfo dir = s.Cell(2, 1);
  if (t.colours == 0) {
    EXPECT_FALSE(dir.reverse);
  } else if (t.colours == 8) {
    EXPECT_EQ(dir.fg, DirCol & 7);
    EXPECT_TRUE(dir.bold);
    EXPECT_EQ(dir.bg, Back);
  } else {
    EXPECT_EQ(dir.fg, DirCol);
    EXPECT_EQ(dir.bg, Back);
  }
}

TEST_P(Terminals, KeysAndColours) {
  const TermCase& t = GetParam();
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), ListIndex(40));
  PtySession s(XovOptions({dir.Path(), {}, t.term}));
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/41");
  ExpectColours(s, t);

  s.Send(t.down);
  ASSERT_TRUE(WaitPos(s, "2/41")) << s.ScreenText();
  EXPECT_EQ(BarRow(s), 2);
  ExpectDirRow(s, t);
  s.Send(t.pgdn);  // 24 list rows: a page moves the bar by 23
  ASSERT_TRUE(WaitPos(s, "25/41")) << s.ScreenText();
  s.Send(t.end);
  ASSERT_TRUE(WaitPos(s, "41/41")) << s.ScreenText();
  EXPECT_EQ(BarRow(s), 24);
  s.Send(t.home);
  ASSERT_TRUE(WaitPos(s, "1/41")) << s.ScreenText();

  s.Send("\r");
  ASSERT_TRUE(WaitDir(s, "/sub")) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/2");
  s.Send(t.backspace);
  ASSERT_TRUE(WaitDir(s, "Root")) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/41");

  s.Send("\x1bs");  // Alt-S
  ASSERT_TRUE(s.WaitForText("Search:")) << s.ScreenText();
  s.Send("f39\r");
  ASSERT_TRUE(WaitPos(s, "41/41")) << s.ScreenText();

  s.Send(t.f1);
  ASSERT_TRUE(s.WaitForText("Xov HELP:")) << s.ScreenText();
  s.WaitSettled();
  s.Send(" ");
  ASSERT_TRUE(s.WaitUntil([&] { return s.ScreenText().find("Xov HELP:") == std::string::npos; }))
      << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "41/41");
  EXPECT_EQ(s.Bells(), 0) << "every key was understood";
  QuitNormally(s);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer) << "nothing was picked";
}

INSTANTIATE_TEST_SUITE_P(
    Terms, Terminals,
    testing::Values(
        TermCase{"xterm", 8, "\x1bOB", "\x1b[6~", "\x1bOF", "\x1bOH", "\x1bOP", "\x7f"},
        TermCase{"xterm-256color", 256, "\x1bOB", "\x1b[6~", "\x1bOF", "\x1bOH", "\x1bOP", "\x7f"},
        TermCase{"screen", 8, "\x1bOB", "\x1b[6~", "\x1b[4~", "\x1b[1~", "\x1bOP", "\x7f"},
        TermCase{"tmux-256color", 256, "\x1bOB", "\x1b[6~", "\x1b[4~", "\x1b[1~", "\x1bOP", "\x7f"},
        TermCase{"rxvt-unicode-256color", 256, "\x1b[B", "\x1b[6~", "\x1b[8~", "\x1b[7~",
                 "\x1b[11~", "\x7f"},
        TermCase{"linux", 8, "\x1b[B", "\x1b[6~", "\x1b[4~", "\x1b[1~", "\x1b[[A", "\x7f"},
        // vt100 describes no paging keys; emulators set to it send VT220's.
        TermCase{"vt100", 0, "\x1bOB", "\x1b[6~", "\x1b[4~", "\x1b[1~", "\x1bOP", "\x08"}),
    [](const auto& info) { return TermTestName(info.param.term); });

struct SizeCase {
  int cols, rows;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.cols << "x" << c.rows;
}

class Sizes : public testing::TestWithParam<SizeCase> {};

const char* kNotice = "Xov needs 80 x 24 or more";

TEST_P(Sizes, StartsAtTheSize) {
  const auto [cols, start_rows] = GetParam();
  int rows = start_rows;
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), ListIndex(60));
  PtySession s(XovOptions({dir.Path(), {}, "xterm-256color", cols, rows}));
  if (cols < 80 || rows < 24) {
    ASSERT_TRUE(s.WaitForText(kNotice)) << s.ScreenText();
    s.WaitSettled();
    EXPECT_NE(s.ScreenText().find("this terminal is " + std::to_string(cols) + " x " +
                                  std::to_string(start_rows) + ". Esc quits."),
              std::string::npos);
    s.Resize(80, 25);
    rows = 25;
  }
  ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
  EXPECT_EQ(StatusPos(s), "1/61");
  s.Send("\x1b[6~");
  EXPECT_TRUE(WaitPos(s, std::to_string(rows - 1) + "/61")) << s.ScreenText();
  EXPECT_EQ(BarRow(s), rows - 1);
  EXPECT_TRUE(StatusShown(s));
  EXPECT_EQ(s.RowText(rows - 1).substr(0, 7),
            "f" + std::string(rows - 3 < 10 ? "0" : "") + std::to_string(rows - 3) + ".zip");
  // The image is as wide as the terminal: the list's rows and the status
  // line reach its last column, the program's name at the line's right end.
  for (int col = 81; col <= cols; ++col) {
    EXPECT_EQ(s.Cell(col, 1).bg, Back) << col;
    EXPECT_EQ(s.Cell(col, rows - 1).bg, HiBack) << col << ": the bar";
    EXPECT_EQ(s.Cell(col, rows).bg, StatBack) << col;
  }
  const std::string status = s.RowText(rows);
  EXPECT_EQ(status.substr(status.size() - 17), "Xov v0.9 by Drel ") << status;
  const int width = std::max(cols, 80);
  EXPECT_EQ(s.Cell(width - 18, rows).ch, U'\u2502') << "the right bar stays beside the name";
  QuitNormally(s);
}

INSTANTIATE_TEST_SUITE_P(Terminal, Sizes,
                         testing::Values(SizeCase{80, 24}, SizeCase{80, 25}, SizeCase{132, 43},
                                         SizeCase{70, 20}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

// Resizes while browsing keep the bar on its entry and redraw at once.
TEST(Resizes, BetweenTheSizesWhileBrowsing) {
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), ListIndex(60));
  PtySession s(XovOptions({dir.Path(), {}}));
  ASSERT_TRUE(WaitBrowsing(s));
  s.Send("\x1bOF");
  ASSERT_TRUE(WaitPos(s, "61/61"));
  for (SizeCase size : {SizeCase{80, 24}, SizeCase{132, 43}, SizeCase{60, 20}, SizeCase{80, 25},
                        SizeCase{60, 20}, SizeCase{132, 43}}) {
    s.Resize(size.cols, size.rows);
    if (size.cols < 80 || size.rows < 24) {
      EXPECT_TRUE(s.WaitForText(kNotice)) << s.ScreenText();
      continue;
    }
    ASSERT_TRUE(s.WaitUntil([&] {
      return StatusShown(s) && StatusPos(s) == "61/61" &&
             s.ScreenText().find(kNotice) == std::string::npos;
    })) << size.cols
        << "x" << size.rows << "\n"
        << s.ScreenText();
    s.WaitSettled();
    EXPECT_EQ(BarRow(s), std::min(size.rows - 1, 61)) << size.cols << "x" << size.rows;
    EXPECT_EQ(s.RowText(BarRow(s)).substr(0, 7), "f59.zip");
  }
  s.Send("\x1bOH");
  EXPECT_TRUE(WaitPos(s, "1/61"));
  EXPECT_EQ(BarRow(s), 1);
  QuitNormally(s);
}

// A terminal that cannot move its cursor cannot show the browser: one line
// says so and the run ends before FILES.GET is touched.
TEST(TerminalWithoutCursorAddressing, EndsAtOnceWithOneLine) {
  for (const char* term : {"dumb", "lpr", "glasstty"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    WriteWhole(dir.File("00index.txt"), ListIndex(3));
    PtySession s(XovOptions({dir.Path(), {}, term}));
    EXPECT_EQ(s.WaitExit(), 1);
    const std::string line =
        "Error: Xov needs a terminal that can move its cursor; TERM=" + std::string(term) +
        " cannot.";
    EXPECT_EQ(s.RowText(1), Row80(line));
    for (int row = 2; row <= s.Rows(); ++row)
      EXPECT_EQ(s.RowText(row), kBlankRow) << "one line only, row " << row;
    EXPECT_FALSE(ReadWhole(dir.File("FILES.GET"))) << "FILES.GET was touched";
    ExpectRestored(s);
  }
}

// Stale LINES and COLUMNS exported by a shell: the program fills the
// terminal it has, its status line on the last row.
TEST(Resizes, LinesAndColumnsInTheEnvironmentDoNotCount) {
  TempDir dir;
  WriteWhole(dir.File("00index.txt"), ListIndex(40));
  for (auto [lines, columns] : {std::pair{"10", "40"}, std::pair{"50", "120"}}) {
    SCOPED_TRACE(std::string(lines) + " x " + columns);
    PtyOptions options = XovOptions({dir.Path(), {}});
    options.env = {{"LINES", lines}, {"COLUMNS", columns}};
    PtySession s(options);
    ASSERT_TRUE(WaitBrowsing(s)) << s.ScreenText();
    EXPECT_EQ(StatusPos(s), "1/41");
    EXPECT_EQ(s.ScreenText().find(kNotice), std::string::npos);
    QuitNormally(s);
  }
}

// Keys queued behind slow ones: letters that find nothing in a big
// directory, each a walk round it, then Esc and "[B" sent apart while the
// program still works through the letters. The key is Down, not Esc.
TEST(BusyProgram, AKeySplitBehindQueuedKeysStaysOneKey) {
  constexpr int kFiles = 200000;
  // The letters keep the program busy far longer than the 30 ms between
  // the two sends: about 0.4 s in a release build. A sanitizer build is
  // some twenty times slower: a fifth of them keeps it busy long enough
  // and well inside the wait.
  const size_t letters = SanitizerBuild() ? 200 : 1000;
  TempDir dir;
  WriteNumberedIndex(dir.File("00index.txt"), kFiles);
  PtySession s(XovOptions({dir.Path(), {}}));
  ASSERT_TRUE(WaitBrowsing(s, 20000)) << s.ScreenText();
  for (int round = 1; round <= 3; ++round) {
    s.Send(std::string(letters, '1') + "\x1b");
    s.WaitSettled(30, 100);
    s.Send("[B");
    ASSERT_TRUE(WaitPos(s, std::to_string(round + 1) + "/" + std::to_string(kFiles), 30000))
        << s.ScreenText();
    EXPECT_FALSE(s.WaitExit(0)) << "Esc read instead of Down";
  }
  QuitNormally(s);
}

}  // namespace
}  // namespace xov::e2e::robust
