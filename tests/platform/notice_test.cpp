// The too-small notice: the longest form that fits the width, never more
// than one row, and always the way out.
#include "platform/notice.h"

#include <gtest/gtest.h>

namespace xov::platform {
namespace {

TEST(TooSmallNotice, TheLongestFormThatFitsTheWidth) {
  struct {
    int cols, rows;
    const char* notice;
  } cases[] = {
      {79, 30, "Xov needs 80 x 24 or more; this terminal is 79 x 30. Esc quits."},
      {120, 23, "Xov needs 80 x 24 or more; this terminal is 120 x 23. Esc quits."},
      {63, 20, "Xov needs 80 x 24 or more; this terminal is 63 x 20. Esc quits."},
      {62, 20, "Xov needs 80 x 24 or more; this is 62 x 20. Esc quits."},
      {60, 20, "Xov needs 80 x 24 or more; this is 60 x 20. Esc quits."},
      {54, 9, "Xov needs 80 x 24 or more; this is 54 x 9. Esc quits."},
      {53, 20, "Xov needs 80 x 24 or more. Esc quits."},
      {37, 20, "Xov needs 80 x 24 or more. Esc quits."},
      {36, 20, "Esc quits."},
      {10, 1, "Esc quits."},
      {4, 1, "Esc "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    EXPECT_EQ(TooSmallNotice(c.cols, c.rows), c.notice);
  }
}

}  // namespace
}  // namespace xov::platform
