// Starting the real program in a scratch directory and reading its status
// line back: the waits every robustness test shares.
#pragma once

#include <string>
#include <vector>

#include "harness/expect_restored.h"
#include "harness/pty_session.h"

namespace xov::e2e::robust {

struct XovRun {
  std::string cwd;
  std::vector<std::string> args;  // after the program's name
  std::string term = "xterm-256color";
  int cols = 80;
  int rows = 25;
  // A shell line run before the program, e.g. "ulimit -f 1"; the program
  // is then exec'd by /bin/sh.
  std::string shell_prefix = {};
};

PtyOptions XovOptions(const XovRun& run);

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

// The row (1-based) the bar stands on, or 0.
int BarRow(const PtySession& s);

// Ends the browser with Esc and expects a normal end.
void QuitNormally(PtySession& s);

}  // namespace xov::e2e::robust
