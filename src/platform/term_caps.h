// The capabilities of the terminal description curses has loaded, in the
// form the screen writer takes them.
#pragma once

#include <optional>
#include <string>

#include "platform/screen_writer.h"

namespace xov::platform {

// A string capability of the current description without its padding
// marks ($<5>), which only tputs understands; empty when it has none.
std::string CapabilityText(const char* name);

// From the current description (curses' cur_term). `utf8`: characters go
// out as UTF-8; `newline_returns`: the terminal driver turns a line feed
// into a carriage return and a line feed, so a line feed is no pure move
// down.
TermCaps CurrentTermCaps(bool utf8, bool newline_returns);
// The same from the description of that name, loaded for the purpose;
// nothing when there is none. The current description stays.
std::optional<TermCaps> TermCapsOf(const std::string& name, bool utf8, bool newline_returns);

}  // namespace xov::platform
