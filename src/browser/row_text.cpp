// Composing and writing a row cut at its last column.
#include "browser/row_text.h"

#include <algorithm>
#include <charconv>

namespace xov::browser {

// Text goes in at column len_ and the result becomes the new len_, so a row is composed from left
// to right, the cell count bounding what is stored.
void RowText::Add(std::string_view s, console::Encoding enc) {
  len_ = console::LayOutText(s, enc, cells_.data(), len_, static_cast<int64_t>(cells_.size()));
}

void RowText::Str(std::string_view s) {
  Add(s, console::Encoding::Cp437);
}

void RowText::Text(std::string_view s) {
  Add(s, console::ViewEncoding());
}

// With 80 cells, len_ 75 and cols 10, the end is 80, not 85; a full row or a cols of zero or less
// adds nothing.
void RowText::Text(std::string_view s, int64_t cols) {
  const int64_t end = std::min(static_cast<int64_t>(cells_.size()), len_ + cols);
  if (len_ >= end) return;
  len_ = console::LayOutText(s, console::ViewEncoding(), cells_.data(), len_, end);
}

void RowText::Chr(uint8_t c) {
  const char ch = static_cast<char>(c);
  Str(std::string_view(&ch, 1));
}

void RowText::Sp(int64_t n) {
  // The cells start blank: only the column moves.
  if (n > 0) len_ += n;
}

// The 24 bytes hold every int64_t, at most 20 characters with the sign. For v = 42 and w = 5,
// three columns are skipped first.
void RowText::Int(int64_t v, int64_t w) {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  int64_t len = end - text;
  if (len < w) Sp(w - len);
  Str(std::string_view(text, static_cast<size_t>(len)));
}

void RowText::Write() const {
  console::WriteCells(cells_.data(), static_cast<uint32_t>(cells_.size()));
}

}  // namespace xov::browser
