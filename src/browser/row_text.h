// One screen row composed before it is written, so that nothing a long name
// or a large count pushes right ever leaves the row's cells.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace xov::browser {

class RowText {
 public:
  // The program's own text: code page 437, a byte a cell.
  void Str(std::string_view s);
  // The index's text (names, descriptions), in the run's encoding; with
  // `cols`, no more of it than that many columns.
  void Text(std::string_view s);
  void Text(std::string_view s, int64_t cols);
  void Sp(int64_t n);
  void Chr(uint8_t c);
  // v in decimal, right-aligned in a field of w cells; never cut.
  void Int(int64_t v, int64_t w);
  // Column the next character would take, past the last when the text
  // overflows.
  int64_t Col() const { return len_ + 1; }
  // Writes the row at the output position in the current colours, blanks
  // through the last column, and leaves the position at column 1 of the
  // next row.
  void Write() const;

 private:
  void Add(std::string_view s, console::Encoding enc);

  std::vector<console::Cell> cells_ = std::vector<console::Cell>(console::ScrCols());
  int64_t len_ = 0;  // columns composed, counting those past the last one
};

}  // namespace xov::browser
