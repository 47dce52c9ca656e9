// Starting the real program in a scratch directory, in a pseudo-terminal or
// with its standard streams on pipes, and reading its screen back: the
// status-line readers and waits, the rows the browser is expected to draw,
// and the keys as a terminal sends them. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/expect_restored.h"
#include "harness/pty_session.h"
#include "support/index_lines.h"
#include "support/selection_lines.h"
#include "support/temp_dir.h"

namespace xov::e2e {

// The shared fixture helpers: a private directory per test (so FILES.GET
// lands there), whole-file reads and writes, index and entry lines.
using test_support::EntryLine;
using test_support::IndexDir;
using test_support::IndexFile;
using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WithSuiteDir;
using test_support::WriteWhole;

// FILES.GET as a run without a server on its command line leaves it.
inline const std::string kNoServer = "Unspecified FTP server:\r\n";

// The example index in the source tree.
std::string SampleIndex();

struct XovRun {
  std::string cwd;
  std::vector<std::string> args;  // after the program's name
  std::string term = "xterm-256color";
  int cols = 80;
  int rows = 25;
  // A shell line run before the program, e.g. "ulimit -f 1"; the program
  // is then exec'd by /bin/sh.
  std::string shell_prefix = {};
  std::vector<std::pair<std::string, std::string>> env = {};  // as PtyOptions::env
  bool raw = false;                                           // as PtyOptions::raw
};

PtyOptions XovOptions(const XovRun& run);
// The program in `dir` with these arguments, size and terminal type.
PtyOptions XovIn(const TempDir& dir, std::vector<std::string> args, int cols = 80, int rows = 25,
                 std::string term = "xterm-256color");

// A run whose standard input and output are each a pipe (or /dev/null) or
// a raw 80 x 25 pseudo-terminal that is not the controlling one; standard
// error goes to /dev/null.
struct StdioRun {
  std::string cwd;
  std::vector<std::string> args;  // after the program's name
  bool stdin_tty = false;         // else /dev/null
  bool stdout_tty = false;        // else a pipe
  std::string term = "xterm-256color";
  int timeout_ms = 10000;
  size_t max_bytes = 1 << 20;
};
struct StdioOutcome {
  std::string out;  // every byte written to standard output
  // The exit code, 128 + signal when a signal ended it, nullopt when it
  // still ran (it is then killed) or wrote more than max_bytes.
  std::optional<int> exit_code;
};
StdioOutcome RunStdio(const StdioRun& run);

// The status line's two fields, trimmed, or empty when the last row is no
// status line.
std::string StatusPos(const PtySession& s);
std::string StatusDir(const PtySession& s);
bool StatusShown(const PtySession& s);

// Waits until the browser shows its status line and the output rests.
bool WaitBrowsing(PtySession& s, int timeout_ms = 10000);
// Waits until the position field reads `pos`, then until output rests.
bool WaitPos(PtySession& s, const std::string& pos, int timeout_ms = 5000);
bool WaitDir(PtySession& s, const std::string& dir, int timeout_ms = 5000);

// The status line as text: position in columns 7-13, bars at 15 and 62,
// the path from column 22.
std::string StatusRow(const std::string& pos, const std::string& dir);
// Waits until the last row is the status line with this position and path
// (it is drawn after the list rows), then until the output settles.
bool WaitForStatus(PtySession& s, const std::string& pos, const std::string& dir,
                   int timeout_ms = 5000);

// The row (1-based) the bar stands on, or 0.
int BarRow(const PtySession& s);

// Ends the browser with Esc and expects a normal end.
void QuitNormally(PtySession& s);

// A row of `cols` cells from UTF-8 text: blanks to the end (one cell per
// character).
std::string Row(std::string text, size_t cols);
inline std::string Row80(std::string text) {
  return Row(std::move(text), 80);
}
// `number` right-aligned so that it ends in column `end_col`, after `text`.
std::string AlignedAfter(std::string text, long long number, size_t end_col);
std::string FileRow(const std::string& name, long long kilobytes, const std::string& desc);
std::string DirRow(const std::string& name, int dirs, int files, const std::string& desc);
inline const std::string kBlankRow(80, ' ');

// The rows of the screen from `first` to `last`.
std::vector<std::string> Rows(const PtySession& s, int first, int last);

// The colours of a span of cells of one row, so that a mismatch names its
// column.
void ExpectColours(const PtySession& s, int row, int first, int last, int fg, int bg);
void ExpectBackground(const PtySession& s, int row, int first, int last, int bg);

// Keys as xterm sends them with the keypad in application mode (as curses
// sets it).
namespace keys {
inline constexpr const char* kUp = "\x1bOA";
inline constexpr const char* kDown = "\x1bOB";
inline constexpr const char* kHome = "\x1bOH";
inline constexpr const char* kEnd = "\x1bOF";
inline constexpr const char* kPgUp = "\x1b[5~";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kEsc = "\x1b";
}  // namespace keys

}  // namespace xov::e2e
