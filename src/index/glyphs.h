// Printable form of raw index bytes for a UTF-8 terminal.
#pragma once

#include <string>
#include <string_view>

namespace xov::index {

// Appends `text` to `out` with every control byte (0-31, 127) and every byte
// from 128 up written as its code page 437 glyph in UTF-8, so that no raw
// control byte ever reaches the terminal.
void AppendVisible(std::string& out, std::string_view text);

}  // namespace xov::index
