// Turns the bytes a terminal sends for keys, and the text it pastes, into
// PC keystrokes. Pure functions of the bytes waiting and of whether the
// escape wait has run out, so that every terminal's forms can be tested as
// data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/encoding.h"
#include "console/platform.h"

namespace xov::platform {

enum class KeyEvent {
  NeedMore,  // the bytes so far begin a sequence that is not complete yet
  Key,       // a keystroke
  Drop,      // a sequence that is no key of ours (mouse, focus...)
  DropBell,  // a typed character the screen's code page cannot hold
  Repaint,   // Ctrl-L: the user asks for the whole screen again
};

struct Decoded {
  KeyEvent event = KeyEvent::NeedMore;
  size_t used = 0;  // bytes taken from the front of the input
  console::KeyStroke key{};
  // A typed or pasted character beyond ASCII, kept also when the code page
  // cannot hold it (DropBell, or Drop in a paste): shown in another
  // encoding, the index may.
  char32_t text = 0;
};

// Decodes the first event of `pending`. `wait_expired` says that no byte has
// followed the last one for the escape wait: only then is a lone ESC the Esc
// key, and an unfinished sequence is given up. `utf8` says how to read bytes
// of 128 and above: as UTF-8, or else as Latin-1.
// A bracketed paste's start mark decodes as the key {0, PasteBeginScan}; an
// SGR mouse report of a left press or the wheel as {0, ClickScan} or a
// wheel scan code with its cell.
Decoded DecodeKey(std::string_view pending, bool wait_expired, bool utf8);

// Decodes the first event of `pending` inside a bracketed paste: each byte
// is text, never a key or a sequence. Characters beyond ASCII as typed
// ones; control characters (ESC, CR, LF, TAB, DEL...) as they are, for the
// reader to drop; NUL is dropped. The end mark ESC [ 201 ~ gives
// {0, PasteEndScan}; a part of it waits for the rest as long as an escape
// sequence would.
Decoded DecodePasted(std::string_view pending, bool wait_expired, bool utf8);

// The event as the index's view takes it: a character the code page cannot
// hold, dropped (with the bell when typed), is the key {0, 0, text} when
// the index is shown in an encoding other than code page 437.
Decoded ForView(Decoded d, console::Encoding view);

// Tells a double click from a click: a second press of the left button on
// the same cell within DoubleClickMs of the one before (terminals report
// presses only). A third press is a click again. The caller gives each
// press's time, so the rule is tested as data; other keys pass unchanged.
class ClickCounter {
 public:
  static constexpr int64_t DoubleClickMs = 400;
  console::KeyStroke Classify(console::KeyStroke click, int64_t ms);

 private:
  bool armed_ = false;  // the last press may begin a double click
  uint16_t col_ = 0, row_ = 0;
  int64_t ms_ = 0;
};

}  // namespace xov::platform
