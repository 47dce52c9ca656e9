// A platform without a terminal: keys come from a script, the shown image is
// kept for inspection. Tests and benchmarks run every layer above it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"

namespace xov::console {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(int rows = 25, int cols = 80) : rows_(rows), cols_(cols) {}

  // Script: keystrokes handed out by ReadKey in order.
  void Type(std::string_view chars);  // ordinary keys, one per byte
  void Press(uint8_t scan);           // an extended key
  void Push(KeyStroke k) { keys_.push_back(k); }
  // A size change: Rows() answers `rows` (and Cols() `cols`, when given)
  // once the resize pseudo-key is read.
  void Resize(int rows, int cols = 0);
  bool ScriptDone() const { return keys_.empty(); }
  // Keys that become "waiting" only after this many Sleep calls.
  void KeyArrivesAfterSleeps(int sleeps) { arrive_after_ = sleeps; }

  void Show(const ImageView& image) override;
  void PlaceCursor(int col, int row) override;
  void Bell() override { ++bells_; }
  // With the script used up it answers Esc, so a browser under test ends.
  KeyStroke ReadKey() override;
  bool KeyWaiting() override;
  void Sleep(int ms) override;
  int Rows() override { return rows_; }
  int Cols() override { return cols_; }

  // What the screen shows: the image as of the last Show.
  int shows() const { return shows_; }
  int bells() const { return bells_; }
  int sleeps() const { return static_cast<int>(sleep_log_.size()); }
  const std::vector<int>& sleep_log() const { return sleep_log_; }
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  int shown_rows() const { return shown_rows_; }
  int shown_cols() const { return shown_cols_; }
  // Text of a shown row (1-based), a character byte per cell.
  std::string RowText(int row) const;
  // Attribute of a shown cell (1-based).
  uint8_t AttrAt(int col, int row) const;
  // What a shown cell shows: its character and combining marks, empty for
  // the right half of a wide character.
  std::u32string GlyphsAt(int col, int row) const;

 private:
  struct Size {
    int rows, cols;
  };
  int rows_;
  int cols_;
  std::deque<KeyStroke> keys_;
  std::deque<Size> resizes_;
  std::vector<uint8_t> shown_;
  std::vector<char32_t> shown_text_;
  CellMarks shown_marks_;
  int shown_rows_ = 0;
  int shown_cols_ = 0;
  int shows_ = 0;
  int bells_ = 0;
  std::vector<int> sleep_log_;
  int arrive_after_ = 0;
  int cursor_col_ = 0;
  int cursor_row_ = 0;
};

}  // namespace xov::console
