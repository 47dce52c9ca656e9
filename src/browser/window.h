// What every window over the list shares: its shadow, and key reading in
// which a change of the screen's size redraws the list and the window at
// once and is no key for the window.
#pragma once

#include "browser/backdrop.h"
#include "console/keyboard.h"

namespace xov::browser {

// The black shadow of a window at columns left-right, rows top-bottom:
// two columns to its right and one row below, offset by one row and two
// columns.
void DrawShadow(int left, int top, int right, int bottom);

// Waits for a key. After a size change, the list beneath (when there is
// one) fits itself to the new height and `redraw` draws the window again
// over it and shows the screen.
template <class Redraw>
console::KeyStroke ReadWindowKey(Backdrop* back, Redraw&& redraw) {
  for (;;) {
    console::KeyStroke k = console::ReadKeyStroke();
    if (k != console::KeyStroke::Ext(console::ResizeScan)) return k;
    if (back) back->Refit();
    redraw();
  }
}

}  // namespace xov::browser
