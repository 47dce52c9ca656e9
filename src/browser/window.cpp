// Window shadows and reading both codes of a key.
#include "browser/window.h"

#include "console/colours.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/screen.h"

namespace xov::browser {

void DrawShadow(int left, int top, int right, int bottom) {
  console::TextBackground(console::ShadeBack);
  for (int y = top + 1; y <= bottom; ++y) {
    console::GoToXY(right + 1, y);
    console::WriteSp(2);
  }
  console::GoToXY(left + 2, bottom + 1);
  console::WriteSp(right - left + 1);
}

WindowKey ReadKeyPair() {
  uint8_t ch = console::ReadKey();
  if (ch != 0) return {ch, 0};
  return {0, console::ReadKey()};
}

bool IsResize(WindowKey k) {
  return k.ch == 0 && k.scan == console::ResizeScan;
}

}  // namespace xov::browser
