// Window shadows.
#include "browser/window.h"

#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

// Paints an L of blanks along the window's right and bottom edges; ShadeBack stays set as
// background, so callers choose their own afterwards.
void DrawShadow(int left, int top, int right, int bottom) {
  console::TextBackground(console::ShadeBack);
  for (int y = top + 1; y <= bottom; ++y) {
    console::GoToXY(right + 1, y);
    console::WriteSp(2);
  }
  console::GoToXY(left + 2, bottom + 1);
  console::WriteSp(right - left + 1);
}

}  // namespace xov::browser
