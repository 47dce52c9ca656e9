// What every window over the list shares: its shadow, and key reading in
// which a change of the screen's size redraws the list and the window at
// once and is no key for the window.
#pragma once

#include "browser/backdrop.h"
#include "browser/session.h"
#include "console/keyboard.h"

namespace xov::browser {

// The black shadow of a window at columns left-right, rows top-bottom:
// two columns to its right and one row below, offset by one row and two
// columns.
void DrawShadow(int left, int top, int right, int bottom);

// Waits for a key; mouse events are passed over. After a size change, the list beneath (when there
// is one) fits itself to the new height and `redraw` draws the window again over it and shows the
// screen. Esc while the terminal was too small sets Quit and comes back as {0, QuitScan}: the
// caller closes without drawing.
template <class Redraw>
console::KeyStroke ReadWindowKey(Backdrop* back, Redraw&& redraw) {
  using console::KeyStroke;
  for (;;) {
    KeyStroke k = console::ReadKeyStroke();
    // The mouse is for the list: a click or a turn of the wheel while a
    // window is open does nothing.
    if (console::IsMouse(k)) continue;
    if (k == KeyStroke::Ext(console::QuitScan)) Quit = true;
    if (k != KeyStroke::Ext(console::ResizeScan)) return k;
    if (back) back->Refit();
    redraw();
  }
}

// Reads and drops the keys of a paste up to its end mark, or until Quit.
template <class Redraw>
void SkipPaste(Backdrop* back, Redraw&& redraw) {
  while (!Quit && ReadWindowKey(back, redraw) != console::KeyStroke::Ext(console::PasteEndScan)) {
  }
}

// Waits for the key that closes a window that any key closes, and returns
// it. A paste is no such key: it is dropped whole.
template <class Redraw>
console::KeyStroke WaitForClosingKey(Backdrop* back, Redraw&& redraw) {
  using console::KeyStroke;
  for (;;) {
    KeyStroke k = ReadWindowKey(back, redraw);
    if (k == KeyStroke::Ext(console::PasteBeginScan)) {
      SkipPaste(back, redraw);
    } else if (k != KeyStroke::Ext(console::PasteEndScan)) {
      return k;
    }
    if (Quit) return KeyStroke::Ext(console::QuitScan);
  }
}

}  // namespace xov::browser
