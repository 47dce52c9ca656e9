// A headless screen that keeps what the user saw at every keystroke, and a
// fixture that runs the browser over a small tree with a recording append.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "tree/item.h"

namespace xov::browser::testing {

// The screen as shown at one moment.
struct Frame {
  std::vector<uint8_t> image;
  int rows = 0;
  int cols = 80;
  int shows = 0;  // Show calls so far
  int bells = 0;
  int cursor_col = 0, cursor_row = 0;  // the hardware cursor

  std::string Row(int row) const;  // a character per column
  std::string Cols(int row, int first, int last) const;
  uint8_t Chr(int col, int row) const;
  uint8_t Attr(int col, int row) const;
  // The row drawn in the bar's colours (blue on light gray), or 0.
  int BarRow() const;
};

class RecordingScreen : public console::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void Show(const console::ImageView& image) override;
  // Records what is on screen as the key is taken.
  console::KeyStroke ReadKey() override;

  // frames()[k]: the screen when keystroke k (0-based) was read.
  const std::vector<Frame>& frames() const { return frames_; }
  Frame Now() const;  // the screen as shown last

 private:
  std::vector<uint8_t> last_;
  int last_rows_ = 0;
  int last_cols_ = 80;
  std::vector<Frame> frames_;
};

class BrowserTest : public ::testing::Test {
 protected:
  explicit BrowserTest(int rows = 25, int cols = 80)
      : height(rows), width(cols), screen(rows, cols) {}
  void SetUp() override;
  void TearDown() override;

  // Draws the status line and browses the root until the script ends (the
  // headless keyboard then answers Esc).
  void Browse();
  // Starts afresh on an empty tree and a new screen of the same size.
  void Restart();

  // Files named by `names` with description "desc <name>" and 1 KB each.
  static void AddFiles(tree::DirO& dir, const std::vector<std::string>& names);
  // n files named f000, f001, ...
  static void AddNumberedFiles(tree::DirO& dir, int n);
  static std::string Numbered(int i);

  int height;  // of the screen, kept for Restart
  int width;
  RecordingScreen screen;
  tree::RootO root;
  std::vector<std::string> appended;  // "dirpath/name" of every append
  std::string append_failure;         // returned by the recorder when set
};

}  // namespace xov::browser::testing
