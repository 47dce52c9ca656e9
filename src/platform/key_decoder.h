// Turns the bytes a terminal sends for keys into PC keystrokes. A pure
// function of the bytes waiting and of whether the escape wait has run out,
// so that every terminal's forms can be tested as data.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/platform.h"

namespace xov::platform {

enum class KeyEvent {
  NeedMore,  // the bytes so far begin a sequence that is not complete yet
  Key,       // a keystroke
  Drop,      // a sequence that is no key of ours (mouse, focus, paste marks...)
  DropBell,  // a typed character the screen's code page cannot hold
  Repaint,   // Ctrl-L: the user asks for the whole screen again
};

struct Decoded {
  KeyEvent event = KeyEvent::NeedMore;
  size_t used = 0;  // bytes taken from the front of the input
  console::KeyStroke key{};
};

// Decodes the first event of `pending`. `wait_expired` says that no byte has
// followed the last one for the escape wait: only then is a lone ESC the Esc
// key, and an unfinished sequence is given up. `utf8` says how to read bytes
// of 128 and above: as UTF-8, or else as Latin-1.
Decoded DecodeKey(std::string_view pending, bool wait_expired, bool utf8);

}  // namespace xov::platform
