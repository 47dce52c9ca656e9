// The shared program start and status line readers of the robustness tests.
#include "robust_support/xov_session.h"

#include <gtest/gtest.h>

#include "console/colours.h"

namespace xov::e2e::robust {

namespace {

constexpr std::string_view kCredit = "Xov v0.9 by Drel";

// Strips spaces only, at both ends; an empty or all-blank field gives an empty string.
std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Text of columns first..last (1-based) of a row.
std::string Columns(const PtySession& s, int row, int first, int last) {
  std::string text = s.RowText(row);
  // RowText is UTF-8; the status fields are ASCII only up to the path,
  // which may hold glyphs, so count columns by characters.
  std::string out;
  int col = 1;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the character's length, tested from the largest down: 0xE2 fails the
    // first test, takes 3 bytes and still counts as one column.
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    if (col >= first && col <= last) out.append(text, i, len);
    i += len;
    ++col;
  }
  return out;
}

}  // namespace

PtyOptions XovOptions(const XovRun& run) {
  PtyOptions options;
  std::vector<std::string> argv;
  if (run.shell_prefix.empty()) {
    argv.push_back(BuiltProgram("xov"));
  } else {
    // sh takes the program's path as $0 and the arguments appended below as "$@", so they need no
    // quoting. exec keeps the process, so limits set by the prefix hold and the exit status is the
    // program's own.
    argv = {"/bin/sh", "-c", run.shell_prefix + "; exec \"$0\" \"$@\"", BuiltProgram("xov")};
  }
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  options.argv = std::move(argv);
  options.term = run.term;
  options.cols = run.cols;
  options.rows = run.rows;
  options.cwd = run.cwd;
  return options;
}

bool StatusShown(const PtySession& s) {
  return s.RowText(s.Rows()).find(kCredit) != std::string::npos;
}

std::string StatusPos(const PtySession& s) {
  if (!StatusShown(s)) return {};
  std::string field = Trim(Columns(s, s.Rows(), 1, 14));
  // "Pos: 2/41" becomes "2/41"; the second Trim drops the blanks after the label.
  if (field.rfind("Pos:", 0) == 0) field = Trim(field.substr(4));
  return field;
}

std::string StatusDir(const PtySession& s) {
  if (!StatusShown(s)) return {};
  return Trim(Columns(s, s.Rows(), 22, 59));
}

bool WaitBrowsing(PtySession& s, int timeout_ms) {
  return s.WaitUntil([&] { return StatusShown(s) && !StatusPos(s).empty(); }, timeout_ms) &&
         s.WaitSettled();
}

// Returns without waiting for a change if `pos` already shows, so a key that leaves the position
// alone is not proved handled.
bool WaitPos(PtySession& s, const std::string& pos, int timeout_ms) {
  return s.WaitUntil([&] { return StatusPos(s) == pos; }, timeout_ms) && s.WaitSettled();
}

bool WaitDir(PtySession& s, const std::string& dir, int timeout_ms) {
  return s.WaitUntil([&] { return StatusDir(s) == dir; }, timeout_ms) && s.WaitSettled();
}

// Looks at column 1 only and stops before the last row, since without colour the status line is in
// reverse video too.
int BarRow(const PtySession& s) {
  for (int row = 1; row < s.Rows(); ++row) {
    CellInfo c = s.Cell(1, row);
    if (c.bg == console::HiBack || c.reverse) return row;
  }
  return 0;
}

void QuitNormally(PtySession& s) {
  s.Send("\x1b");
  EXPECT_EQ(s.WaitExit(5000), 0);
  // Checked after the exit, once the program has put the terminal back.
  ExpectRestored(s);
}

}  // namespace xov::e2e::robust
