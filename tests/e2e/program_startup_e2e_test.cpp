// The whole program's start and end in a pseudo-terminal: the start-up
// screen of a long load and SIGTERM in the middle of it, the terminal put
// back after Esc, the refusal to run without a terminal, and the format error
// message on the user's own screen.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/colours.h"
#include "harness/expect_restored.h"
#include "harness/pty_session.h"
#include "harness/replay_screen.h"
#include "harness/xov_launcher.h"
#include "support/flat_index.h"

namespace xov::e2e {
namespace {

using namespace xov::console;

const std::string kParsing = "Parsing index file...";

// Esc: the last frame before the user's screen comes back is blank and
// black with the cursor at column 1 of row 25 (curses clears that row in the
// terminal's own colours as it leaves); then the modes are restored.
TEST(StartAndEnd, EscEndsWithABlankScreenAndRestoresTheTerminal) {
  TempDir dir;
  PtySession s(XovIn(dir, {SampleIndex()}));
  ASSERT_TRUE(WaitForStatus(s, "1/8", "Root")) << s.ScreenText();
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.EchoOn());
  EXPECT_FALSE(s.CanonicalOn());

  QuitNormally(s);
  const std::string& out = s.Output();
  size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  ReplayScreen last(80, 25, std::string_view(out).substr(0, leave));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(last.RowText(row), kBlankRow) << row;
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(last.Cell(col, row).bg, Black) << col << "," << row;
  }
  EXPECT_EQ(last.CursorPos(), std::make_pair(1, 25));
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer);
}

// A large index, written once for the tests that need loading to take a
// while.
class LargeIndex : public WithSuiteDir<LargeIndex> {
 protected:
  static constexpr int kEntries = 2000000;
  static void SetUpTestSuite() {
    test_support::WriteNumberedIndex(MakeSuiteDir().File("big.txt"), kEntries);
  }
  static std::string Path() { return dir_->File("big.txt"); }
};

// The start-up screen, caught by stopping the program as soon as it shows:
// blue, the text in white at column 30 of row 12 (a long load adds its
// percentage after it). SIGTERM then ends the load there (the list is never
// drawn), FILES.GET is closed with what it had, the terminal is back and
// the exit code is 128 + 15.
TEST_F(LargeIndex, StartUpScreenThenSigterm) {
  TempDir dir;
  PtySession s(XovIn(dir, {Path()}));
  ASSERT_TRUE(s.WaitForText(kParsing, 10000)) << s.ScreenText();
  s.Kill(SIGSTOP);
  s.WaitSettled(100);
  const std::string text = std::string(29, ' ') + kParsing;
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string shown = s.RowText(row);
    if (row == 12) {
      EXPECT_EQ(shown.substr(0, 51), text + " ");
      std::string percent = shown.substr(51, 4);
      if (percent != "    ") {
        EXPECT_EQ(percent.back(), '%') << percent;
        EXPECT_NE(percent.find_first_of("0123456789"), std::string::npos) << percent;
      }
      EXPECT_EQ(shown.substr(55), std::string(25, ' '));
    } else {
      EXPECT_EQ(shown, kBlankRow);
    }
    ExpectBackground(s, row, 1, 80, Back);
  }
  for (int col = 30; col <= 50; ++col) EXPECT_EQ(s.Cell(col, 12).fg, White) << col;

  s.Kill(SIGTERM);
  s.Kill(SIGCONT);
  EXPECT_EQ(s.WaitExit(10000), 143);
  ExpectRestored(s);
  EXPECT_EQ(s.Output().find("Xov v0.9 by Drel"), std::string::npos)
      << "the load went on to the browser";
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer);
}

TEST(StartAndEnd, WithoutATerminalOneLineExitOneAndNoSelectionFile) {
  const struct {
    bool stdin_tty, stdout_tty;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  const std::string kept = "old.host:\r\n/a.zip;x\r\n\x1a";
  for (const auto& c : cases) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string("stdin ") + (c.stdin_tty ? "tty" : "not a tty") + ", stdout " +
                   (c.stdout_tty ? "tty" : "a pipe") + (existing ? ", FILES.GET there" : ""));
      TempDir cwd;
      if (existing) WriteWhole(cwd.File("FILES.GET"), kept);
      StdioRun run;
      run.cwd = cwd.Path();
      run.args = {SampleIndex()};
      run.stdin_tty = c.stdin_tty;
      run.stdout_tty = c.stdout_tty;
      StdioOutcome p = RunStdio(run);
      EXPECT_EQ(p.exit_code, 1);
      ASSERT_GE(p.out.size(), 2u);
      EXPECT_EQ(p.out.find("\r\n"), p.out.size() - 2) << "one line: " << p.out;
      EXPECT_NE(p.out.find("terminal"), std::string::npos) << p.out;
      EXPECT_EQ(p.out.find('\x1b'), std::string::npos) << "no full-screen output";
      EXPECT_EQ(ReadWhole(cwd.File("FILES.GET")),
                existing ? std::optional<std::string>(kept) : std::nullopt);
    }
  }
}

// A malformed size: the message comes after the full-screen mode has been
// left, on the user's screen, with every byte of the offending line shown as
// its glyph (a control byte acts on nothing).
TEST(StartAndEnd, FormatErrorOnTheUsersScreen) {
  TempDir dir;
  const std::string good = IndexFile("ok.txt", 10, "fine");
  const std::string bad = "bad\x01\x1b[31mx          41x  About \x07 bell\r\n";
  WriteWhole(dir.File("bad.txt"), good + bad + "\r\n" + IndexFile("later.txt", 5, "never read"));
  PtySession s(XovIn(dir, {"bad.txt"}));
  EXPECT_EQ(s.WaitExit(), 1);
  ExpectRestored(s);
  EXPECT_NE(s.Output().find(kParsing), std::string::npos) << "the full-screen mode was on";
  const size_t position = good.size() + bad.size();
  EXPECT_EQ(s.RowText(1), Row80("File format error at position " + std::to_string(position) + ":"));
  EXPECT_EQ(s.RowText(2), Row80("bad\u263A\u2190[31mx          41x  About \u2022 bell"));
  for (int col = 1; col <= 40; ++col) EXPECT_EQ(s.Cell(col, 2).fg, -1) << col;
  EXPECT_EQ(s.Bells(), 0);
  EXPECT_EQ(s.TitleChanges(), 0);
  EXPECT_EQ(ReadWhole(dir.File("FILES.GET")), kNoServer);
}

}  // namespace
}  // namespace xov::e2e
