// Fixtures for running the whole program in a pseudo-terminal: a private
// working directory per test (so FILES.GET lands there), index files written
// line by line in the archive's fixed columns, the screen rows the browser
// is expected to draw for them, and waits on the status line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/pty_session.h"
#include "support/index_lines.h"
#include "support/temp_dir.h"

namespace xov::e2e {

// A private directory per test and whole-file reads and writes, shared
// with the shell's process tests.
using test_support::IndexDir;
using test_support::IndexFile;
using test_support::ReadWhole;
using test_support::TempDir;
using test_support::WriteWhole;

inline std::string SampleIndex() {
  return std::string(XOV_SOURCE_DIR) + "/examples/00index.txt";
}

// A row of 80 cells from UTF-8 text: blanks to the end (one cell per
// character).
inline std::string Row80(std::string text) {
  size_t cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  if (cells < 80) text.append(80 - cells, ' ');
  return text;
}

// `number` right-aligned so that it ends in column `end_col`, after `text`.
inline std::string AlignedAfter(std::string text, long long number, size_t end_col) {
  std::string digits = std::to_string(number);
  if (text.size() + digits.size() < end_col)
    text.append(end_col - text.size() - digits.size(), ' ');
  return text + digits;
}

inline std::string FileRow(const std::string& name, long long kilobytes, const std::string& desc) {
  return Row80(AlignedAfter(name + " ", kilobytes, 23) + "  " + desc);
}

inline std::string DirRow(const std::string& name, int dirs, int files, const std::string& desc) {
  return Row80(AlignedAfter(AlignedAfter(name, dirs, 17), files, 23) + "  " + desc);
}

inline const std::string kBlankRow(80, ' ');

// The status line as text: position in columns 7-13, bars at 15 and 62,
// the path from column 22.
inline std::string StatusRow(const std::string& pos, const std::string& dir) {
  std::string left = " Pos: " + pos;
  left.resize(14, ' ');
  std::string path = " Dir: " + dir;
  path.resize(46, ' ');
  return left + "\u2502" + path + "\u2502" + " Xov v0.9 by Drel ";
}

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

inline PtyOptions XovIn(const TempDir& dir, std::vector<std::string> args, int cols = 80,
                        int rows = 25, std::string term = "xterm-256color") {
  PtyOptions options;
  options.argv.push_back(BuiltProgram("xov"));
  for (auto& a : args) options.argv.push_back(std::move(a));
  options.term = std::move(term);
  options.cols = cols;
  options.rows = rows;
  options.cwd = dir.Path();
  return options;
}

// Waits until the last row is the status line with this position and path
// (it is drawn after the list rows), then until the output settles.
inline bool WaitForStatus(PtySession& s, const std::string& pos, const std::string& dir,
                          int timeout_ms = 5000) {
  const std::string want = StatusRow(pos, dir);
  bool shown = s.WaitUntil([&] { return s.RowText(s.Rows()) == want; }, timeout_ms);
  s.WaitSettled(100, 2000);
  return shown && s.RowText(s.Rows()) == want;
}

// The colours of a span of cells of one row, as "fg/bg" per cell, so that a
// mismatch names its column.
inline void ExpectColours(const PtySession& s, int row, int first, int last, int fg, int bg) {
  for (int col = first; col <= last; ++col) {
    CellInfo c = s.Cell(col, row);
    EXPECT_EQ(c.fg, fg) << "fg at column " << col << ", row " << row;
    EXPECT_EQ(c.bg, bg) << "bg at column " << col << ", row " << row;
  }
}

inline void ExpectBackground(const PtySession& s, int row, int first, int last, int bg) {
  for (int col = first; col <= last; ++col)
    EXPECT_EQ(s.Cell(col, row).bg, bg) << "bg at column " << col << ", row " << row;
}

// The rows of the screen from `first` to `last`.
inline std::vector<std::string> Rows(const PtySession& s, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) rows.push_back(s.RowText(r));
  return rows;
}

}  // namespace xov::e2e
