// The terminal platform end to end: modes and screens restored on every way
// out, signals, a closed terminal, size changes, colours and glyphs under
// terminals with 16, 8 and no colours, and the bytes a change costs.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/colours.h"
#include "console/cp437.h"
#include "harness/expect_restored.h"
#include "harness/pty_session.h"

namespace xov::e2e {
namespace {

using namespace xov::console;

PtyOptions Program(const std::string& name, const std::string& term = "xterm-256color",
                   int cols = 80, int rows = 25) {
  return PtyOptions{{BuiltProgram(name)}, term, cols, rows, "", {}};
}

TEST(TerminalModes, FullScreenWhileRunningAndRestoredAtTheEnd) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.EchoOn());
  EXPECT_FALSE(s.CanonicalOn());
  EXPECT_TRUE(BracketedPasteOn(s));
  EXPECT_TRUE(MouseReportingOn(s));
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectRestored(s);
  EXPECT_NE(s.ScreenText().find("keycodes done"), std::string::npos);
}

struct SignalCase {
  int sig;
  int code;
};

class EndingSignal : public testing::TestWithParam<SignalCase> {};

// A terminating signal while the program waits for a key: an orderly end
// with 128 + the signal, the terminal restored.
TEST_P(EndingSignal, RestoresAndExitsWithItsCode) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.Kill(GetParam().sig);
  EXPECT_EQ(s.WaitExit(), GetParam().code);
  ExpectRestored(s);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         testing::Values(SignalCase{SIGTERM, 143}, SignalCase{SIGINT, 130},
                                         SignalCase{SIGHUP, 129}));

// Crashes restore the terminal from the signal handler, then die of the
// signal as they would have.
TEST(TerminalModes, CrashRestoresThenDies) {
  {
    PtySession s(PtyOptions{
        {BuiltProgram("e2e_keycodes"), "--abort-on-x"}, "xterm-256color", 80, 25, "", {}});
    ASSERT_TRUE(s.WaitForText("keys=0 "));
    s.Send("x");
    EXPECT_EQ(s.WaitExit(), 128 + SIGABRT);
    ExpectRestored(s);
  }
  {
    PtySession s(Program("e2e_keycodes"));
    ASSERT_TRUE(s.WaitForText("keys=0 "));
    s.Kill(SIGSEGV);
    EXPECT_EQ(s.WaitExit(), 128 + SIGSEGV);
    ExpectRestored(s);
  }
}

TEST(TerminalModes, ClosedTerminalEndsTheProgramAtOnce) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.CloseMaster();
  EXPECT_EQ(s.WaitExit(3000), 128 + SIGHUP);
}

TEST(TerminalModes, ContinuedAfterAStopRepaints) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.Kill(SIGSTOP);
  s.WriteToTerminal("\x1b[H\x1b[2Jscribbled over");
  ASSERT_TRUE(s.WaitForText("scribbled"));
  s.Kill(SIGCONT);
  EXPECT_TRUE(s.WaitForText("keys=0 "));
  EXPECT_EQ(s.ScreenText().find("scribbled"), std::string::npos);
}

// A shell that takes the terminal back to line mode while the program is
// stopped: on continuing, keys come one by one again, without echo.
TEST(TerminalModes, ContinuedAfterAStopTakesItsModesBack) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.Kill(SIGSTOP);
  s.SetCookedModes();
  ASSERT_TRUE(s.CanonicalOn());
  s.Kill(SIGCONT);
  ASSERT_TRUE(s.WaitUntil([&] { return !s.CanonicalOn(); }, 3000)) << "line mode left on";
  EXPECT_FALSE(s.EchoOn());
  s.Send("a");
  EXPECT_TRUE(s.WaitForText("keys=1 ", 3000)) << s.ScreenText();
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0);
}

// Ctrl-Z under a shell with job control: the terminal is the user's while
// the program is stopped, and fg brings the program's screen back.
TEST(TerminalModes, CtrlZSuspendsRestoredAndFgRedraws) {
  PtySession s(PtyOptions{
      {"/bin/bash", "-m", "-c", BuiltProgram("e2e_keycodes") + "; echo stopped-now; read line; fg"},
      "xterm-256color",
      80,
      25,
      "",
      {}});
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.Send("a");
  ASSERT_TRUE(s.WaitForText("97 <1>"));
  s.Send("\x1a");
  ASSERT_TRUE(s.WaitForText("stopped-now")) << s.ScreenText();
  ExpectRestored(s);
  s.Send("\n");
  EXPECT_TRUE(s.WaitUntil([&] { return s.AltScreen() && s.RowText(2).find("97 <1>") == 0; }))
      << s.ScreenText();
  EXPECT_TRUE(BracketedPasteOn(s)) << "on again after fg";
  EXPECT_TRUE(MouseReportingOn(s)) << "on again after fg";
  s.Send("b");
  EXPECT_TRUE(s.WaitForText("97 98 <2>"));
  s.Send("q");
  EXPECT_EQ(s.WaitExit(), 0);
  ExpectRestored(s);
}

TEST(TerminalSize, ResizeIsReportedAsAKey) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("rows=25 keys=0 "));
  s.Resize(100, 30);
  EXPECT_TRUE(s.WaitForText("0,255 <1>")) << s.ScreenText();
  EXPECT_NE(s.RowText(1).find("rows=30 "), std::string::npos);
  s.Resize(80, 24);
  EXPECT_TRUE(s.WaitForText("0,255 0,255 <2>")) << s.ScreenText();
  EXPECT_NE(s.RowText(1).find("rows=24 "), std::string::npos);
}

// Shells, editors and scripts export LINES and COLUMNS, which may be stale:
// the size is the terminal's own, at the start and after a change.
TEST(TerminalSize, LinesAndColumnsInTheEnvironmentDoNotCount) {
  for (auto [lines, columns] : {std::pair{"10", "40"}, std::pair{"50", "120"}}) {
    SCOPED_TRACE(std::string(lines) + " x " + columns);
    PtyOptions options = Program("e2e_keycodes");
    options.env = {{"LINES", lines}, {"COLUMNS", columns}};
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("keys=0 ")) << s.ScreenText();
    EXPECT_NE(s.RowText(1).find("keycodes rows=25 "), std::string::npos) << s.ScreenText();
    s.Resize(100, 30);
    EXPECT_TRUE(s.WaitForText("0,255 <1>")) << s.ScreenText();
    EXPECT_NE(s.RowText(1).find("rows=30 "), std::string::npos) << s.ScreenText();
  }
}

// Below 80 x 24 only a notice shows; keys other than Esc are swallowed
// until the terminal is large enough again, a paste with them, ESC and
// all. Esc comes as the quit pseudo-key 0,254, which ends the run from
// whatever window is open.
TEST(TerminalSize, TooSmallShowsTheNoticeUntilLargeEnough) {
  PtySession s(Program("e2e_keycodes"));
  ASSERT_TRUE(s.WaitForText("keys=0 "));
  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitForText("Xov needs 80 x 24 or more; this is 60 x 20. Esc quits."))
      << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("keycodes"), std::string::npos);
  s.Send("z");
  s.Send("\x1b[200~a\x1b\x1b[201~");
  s.WaitSettled(100, 2000);
  s.Send("\x1b");
  s.WaitSettled(150, 2000);
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitForText("0,254 0,255 <2>")) << s.ScreenText();
}

TEST(TerminalSize, StartsTooSmall) {
  PtySession s(Program("e2e_keycodes", "xterm-256color", 79, 30));
  EXPECT_TRUE(s.WaitForText("this terminal is 79 x 30. Esc quits.")) << s.ScreenText();
  s.Resize(80, 30);
  EXPECT_TRUE(s.WaitForText("0,255 <1>")) << s.ScreenText();
  EXPECT_NE(s.RowText(1).find("rows=30 "), std::string::npos);
}

// However narrow the terminal, the notice keeps to one row and says how to
// quit.
TEST(TerminalSize, ANarrowTerminalStillSaysHowToQuit) {
  PtySession s(Program("e2e_keycodes", "xterm-256color", 20, 5));
  ASSERT_TRUE(s.WaitForText("Esc quits.")) << s.ScreenText();
  s.WaitSettled();
  EXPECT_EQ(s.RowText(1), "Esc quits." + std::string(10, ' '));
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(s.RowText(row), std::string(20, ' ')) << row;
}

// The card: row 1 the 16 colours on black, row 2 the 8 backgrounds, row 3
// the bar, status line, window and list colours, rows 5-8 all 256 bytes.
PtySession Card(const std::string& term,
                std::vector<std::pair<std::string, std::string>> env = {}) {
  PtyOptions options = Program("e2e_cell_card", term);
  options.env = std::move(env);
  return PtySession(options);
}

TEST(Colours, SixteenColoursExactly) {
  PtySession s(Card("xterm-256color"));
  ASSERT_TRUE(s.WaitForText("card ready"));
  for (int c = 0; c < 16; ++c) {
    CellInfo cell = s.Cell(c + 1, 1);
    EXPECT_EQ(cell.fg, c);
    EXPECT_EQ(cell.bg, Black);
    EXPECT_FALSE(cell.bold || cell.reverse);
  }
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(s.Cell(b + 1, 2).bg, b);
    EXPECT_EQ(s.Cell(b + 1, 2).fg, White);
  }
  EXPECT_EQ(s.Cell(1, 3).bg, HiBack);
  EXPECT_EQ(s.Cell(1, 3).fg, FileHiCol);
  EXPECT_EQ(s.Cell(21, 3).bg, StatBack);
  EXPECT_EQ(s.Cell(41, 3).bg, MenuBack);
  EXPECT_EQ(s.Cell(61, 3).bg, Back);
}

class EightColours : public testing::TestWithParam<const char*> {};

TEST_P(EightColours, BrightTextThroughBold) {
  PtySession s(Card(GetParam()));
  ASSERT_TRUE(s.WaitForText("card ready"));
  for (int c = 0; c < 16; ++c) {
    CellInfo cell = s.Cell(c + 1, 1);
    EXPECT_EQ(cell.fg, c & 7) << c;
    EXPECT_EQ(cell.bold, c >= 8) << c;
    EXPECT_EQ(cell.bg, Black) << c;
  }
  for (int b = 0; b < 8; ++b) EXPECT_EQ(s.Cell(b + 1, 2).bg, b);
  EXPECT_EQ(s.Cell(1, 3).bg, HiBack);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EightColours, testing::Values("xterm", "linux", "screen"));

TEST(Colours, WithoutColourTheBarIsReversed) {
  PtySession s(Card("vt100"));
  ASSERT_TRUE(s.WaitForText("card ready"));
  struct {
    int col;
    bool reverse, bold;
  } roles[] = {{1, true, false}, {21, true, false}, {41, true, true}, {61, false, true}};
  for (auto r : roles) {
    CellInfo cell = s.Cell(r.col, 3);
    EXPECT_EQ(cell.reverse, r.reverse) << r.col;
    EXPECT_EQ(cell.bold, r.bold) << r.col;
    EXPECT_EQ(cell.fg, -1);
  }
  EXPECT_FALSE(s.Cell(1, 5).reverse);
}

// Every byte shows as its glyph; none acts as a control (no title change,
// no bell, the layout intact).
TEST(Glyphs, EveryByteShowsAsItsGlyph) {
  PtySession s(Card("xterm-256color"));
  ASSERT_TRUE(s.WaitForText("card ready"));
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(s.Cell(b % 64 + 1, 5 + b / 64).ch, console::Cp437Glyph(static_cast<uint8_t>(b))) << b;
  EXPECT_EQ(s.Cell(27 % 64 + 1, 5).ch, U'\u2190');
  EXPECT_EQ(s.Cell(179 % 64 + 1, 7).ch, U'\u2502');
  EXPECT_EQ(s.TitleChanges(), 0);
  EXPECT_EQ(s.Bells(), 0);
  EXPECT_EQ(s.RowText(10).substr(0, 10), "card ready");
}

TEST(Glyphs, AsciiStandInsWithoutUtf8) {
  PtySession s(Card("xterm-256color", {{"LC_ALL", "C"}}));
  ASSERT_TRUE(s.WaitForText("card ready"));
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(s.Cell(b % 64 + 1, 5 + b / 64).ch,
              static_cast<char32_t>(console::AsciiStandIn(static_cast<uint8_t>(b))))
        << b;
  EXPECT_EQ(s.TitleChanges(), 0);
  EXPECT_EQ(s.Bells(), 0);
}

// Bytes the program writes in answer to a key, once `shown` is on the screen.
size_t BytesForKey(PtySession& s, const char* key, const char* shown) {
  s.WaitSettled();
  s.ResetByteCount();
  s.Send(key);
  EXPECT_TRUE(s.WaitForText(shown));
  s.WaitSettled();
  return s.BytesReceived();
}

// Only what changed goes out: a changed word costs a few dozen bytes, a list
// scrolled by a row goes out as a scroll, not as a redraw. tmux's
// description lacks background-colour erase, so the new row's blanks go out
// as spaces there.
TEST(Output, OnlyChangesReachTheTerminal) {
  {
    PtySession s(Card("xterm-256color"));
    ASSERT_TRUE(s.WaitForText("card ready"));
    size_t bytes = BytesForKey(s, "c", "card changed");
    std::printf("one word and one cell changed: %zu bytes\n", bytes);
    EXPECT_LT(bytes, 100u);
  }
  struct {
    const char* term;
    size_t budget;
  } terminals[] = {{"xterm-256color", 400}, {"linux", 400}, {"tmux-256color", 550}};
  for (auto [term, budget] : terminals) {
    PtyOptions options = Program("e2e_cell_card", term);
    options.argv.push_back("--list");
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText("list top 0"));
    std::printf("%s: the whole list drawn: %zu bytes\n", term, s.BytesReceived());
    size_t bytes = BytesForKey(s, "j", "list top 1");
    std::printf("%s: one-row scroll of the list: %zu bytes\n", term, bytes);
    EXPECT_LT(bytes, budget) << term;
    EXPECT_NE(s.RowText(1).find("ENTRY2.ZIP"), std::string::npos);
    EXPECT_NE(s.RowText(24).find("ENTRY25.ZIP"), std::string::npos);
  }
}

}  // namespace
}  // namespace xov::e2e
