// What every window over the list shares: its shadow, and key reading in
// which a change of the screen's size redraws the list and the window at
// once and is no key for the window.
#pragma once

#include <cstdint>

#include "browser/backdrop.h"

namespace xov::browser {

// The black shadow of a window at columns left-right, rows top-bottom:
// two columns to its right and one row below, offset by one row and two
// columns.
void DrawShadow(int left, int top, int right, int bottom);

// A key as a window decides on it: an ordinary key's code with scan 0, or
// code 0 and the scan code of an extended key.
struct WindowKey {
  uint8_t ch;
  uint8_t scan;
};

// One key, both codes of an extended key; the size-change pseudo-key too.
WindowKey ReadKeyPair();
bool IsResize(WindowKey k);

// Waits for a key. After a size change, `redraw` draws the window again
// over the redrawn list and shows the screen.
template <class Redraw>
WindowKey ReadWindowKey(Backdrop& back, Redraw&& redraw) {
  for (;;) {
    WindowKey k = ReadKeyPair();
    if (!IsResize(k)) return k;
    back.Refit();
    redraw();
  }
}

}  // namespace xov::browser
