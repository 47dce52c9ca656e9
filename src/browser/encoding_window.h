// Alt-E: the next way of reading the index's text, and the small window
// that names it.
#pragma once

#include "browser/backdrop.h"
#include "console/encoding.h"

namespace xov::browser {

// The encoding Alt-E switches to: UTF-8, then Latin-1, then code page 437,
// round again.
console::Encoding NextEncoding(console::Encoding enc);

// Switches the whole index to the next encoding, redraws the list and the
// status line in it and names it in a window until the next key. That key
// closes the window and has no other effect, except Alt-E again, which
// switches on at once.
void SwitchEncoding(Backdrop& back);

}  // namespace xov::browser
