// Scripted keys and a kept image in place of a terminal.
#include "console/headless_platform.h"

#include <stdexcept>

#include "console/screen.h"

namespace xov::console {

void HeadlessPlatform::Type(std::string_view chars) {
  for (char c : chars) keys_.push_back({static_cast<uint8_t>(c), 0});
}

void HeadlessPlatform::Press(uint8_t scan) {
  keys_.push_back({0, scan});
}

// The new size waits in its own queue until ReadKey reaches this key, so keys queued earlier are
// still read at the old size.
void HeadlessPlatform::Resize(int rows, int cols) {
  resizes_.push_back({rows, cols});
  keys_.push_back({0, ResizeScan});
}

// The image is copied, so RowText, AttrAt and GlyphsAt answer from the last one shown.
void HeadlessPlatform::Show(const ImageView& image) {
  shown_.assign(image.bytes.begin(), image.bytes.end());
  shown_text_.assign(image.text.begin(), image.text.end());
  shown_marks_ = image.marks;
  shown_rows_ = image.rows;
  shown_cols_ = image.cols();
  ++shows_;
}

void HeadlessPlatform::PlaceCursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

KeyStroke HeadlessPlatform::ReadKey() {
  // An exhausted script reads as Esc without end, so a loop that waits for a key gets one instead
  // of blocking.
  if (keys_.empty()) return {27, 0};
  KeyStroke k = keys_.front();
  keys_.pop_front();
  // A resize key queued through Press with no size waiting changes nothing, and a width of zero or
  // less keeps the current one.
  if (k.ch == 0 && k.scan == ResizeScan && !resizes_.empty()) {
    rows_ = resizes_.front().rows;
    if (resizes_.front().cols > 0) cols_ = resizes_.front().cols;
    resizes_.pop_front();
  }
  return k;
}

bool HeadlessPlatform::KeyWaiting() {
  // Counts calls of Sleep, not milliseconds; ReadKey hands out keys regardless of this delay.
  if (static_cast<int>(sleep_log_.size()) < arrive_after_) return false;
  return !keys_.empty();
}

void HeadlessPlatform::Sleep(int ms) {
  sleep_log_.push_back(ms);
}

std::string HeadlessPlatform::RowText(int row) const {
  if (row < 1 || row > shown_rows_) throw std::out_of_range("row not shown");
  std::string text(static_cast<size_t>(shown_cols_), ' ');
  // A cell is two bytes, character then attribute: at 80 columns row 2 starts at byte 160.
  const size_t first = static_cast<size_t>(row - 1) * 2 * shown_cols_;
  for (size_t x = 0; x < text.size(); ++x) text[x] = static_cast<char>(shown_[first + 2 * x]);
  return text;
}

uint8_t HeadlessPlatform::AttrAt(int col, int row) const {
  if (row < 1 || row > shown_rows_ || col < 1 || col > shown_cols_) throw std::out_of_range("cell");
  return shown_[static_cast<size_t>(row - 1) * 2 * shown_cols_ + 2 * (col - 1) + 1];
}

std::u32string HeadlessPlatform::GlyphsAt(int col, int row) const {
  if (row < 1 || row > shown_rows_ || col < 1 || col > shown_cols_) throw std::out_of_range("cell");
  // The cell's index from 0 serves the text and the marks as it is, and is doubled for the byte
  // pairs.
  const size_t k = static_cast<size_t>(row - 1) * shown_cols_ + (col - 1);
  auto it = shown_marks_.find(static_cast<uint32_t>(k));
  return GlyphsOf(shown_[2 * k], shown_text_[k], it == shown_marks_.end() ? nullptr : &it->second);
}

}  // namespace xov::console
