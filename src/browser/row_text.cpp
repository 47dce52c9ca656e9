// Composing and writing a row cut at its last column.
#include "browser/row_text.h"

#include <algorithm>
#include <charconv>

namespace xov::browser {
namespace {
int64_t Width() {
  return console::ScrCols();
}
}  // namespace

void RowText::Str(std::string_view s) {
  if (len_ < Width()) {
    size_t room = static_cast<size_t>(Width() - len_);
    std::string_view kept = s.substr(0, room);
    std::copy(kept.begin(), kept.end(), cells_.begin() + len_);
  }
  len_ += static_cast<int64_t>(s.size());
}

void RowText::Chr(uint8_t c) {
  const char ch = static_cast<char>(c);
  Str(std::string_view(&ch, 1));
}

void RowText::Sp(int64_t n) {
  if (n <= 0) return;
  if (len_ < Width()) {
    int64_t kept = std::min<int64_t>(n, Width() - len_);
    std::fill_n(cells_.begin() + len_, kept, ' ');
  }
  len_ += n;
}

void RowText::Int(int64_t v, int64_t w) {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  int64_t len = end - text;
  if (len < w) Sp(w - len);
  Str(std::string_view(text, static_cast<size_t>(len)));
}

void RowText::Write() const {
  int64_t kept = std::min<int64_t>(len_, Width());
  console::WriteStr(std::string_view(cells_.data(), static_cast<size_t>(kept)));
  console::WriteSp(static_cast<int>(Width() - kept));
}

}  // namespace xov::browser
