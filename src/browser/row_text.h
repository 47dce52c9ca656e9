// One screen row composed before it is written, so that nothing a long name
// or a large count pushes right ever leaves the row's cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace xov::browser {

class RowText {
 public:
  void Str(std::string_view s);
  void Sp(int64_t n);
  void Chr(uint8_t c);
  // v in decimal, right-aligned in a field of w cells; never cut.
  void Int(int64_t v, int64_t w);
  // Column the next character would take, past the last when the text
  // overflows.
  int64_t Col() const { return len_ + 1; }
  // Writes the row at the output position in the current colours, blanks
  // through the last column, and leaves the position at column 1 of the next row.
  void Write() const;

 private:
  std::string cells_ = std::string(static_cast<size_t>(console::ScrCols()), ' ');
  int64_t len_ = 0;  // characters composed, counting those past the last column
};

}  // namespace xov::browser
