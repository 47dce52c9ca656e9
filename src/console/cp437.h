// Code page 437, the character set of the screen's cells: the glyph each
// byte shows, the byte a typed character stands for, and plain ASCII
// stand-ins for terminals without UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace xov::console {

// The glyph of a cell byte. Byte 0 shows as a blank; control bytes show as
// their PC glyphs (27 is U+2190), never as controls.
char32_t Cp437Glyph(uint8_t byte);

// The cell byte a typed non-ASCII character stands for: only bytes 128-255
// other than 224 qualify, since the PC glyphs of 0-127 would turn a typed
// character into a control key (U+2190 into Esc) and 224 marks extended keys.
std::optional<uint8_t> Cp437Byte(char32_t code_point);

// A printable ASCII character (32-126) that resembles the byte's glyph:
// box drawing as | - +, accented letters as their base letters, '?' for the
// rest.
char AsciiStandIn(uint8_t byte);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace xov::console
