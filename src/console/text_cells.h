// The one place where the index's bytes become screen cells: a byte string
// read in an encoding is laid out in columns, a wide character in two cells
// and never cut in half, combining marks on the cell of their letter, bytes
// the encoding does not allow as U+FFFD, control characters as glyphs that
// never act on the terminal. Widths are the C library's (wcwidth), so the
// columns agree with curses and the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/encoding.h"

namespace xov::console {

// The text of a cell that is not its byte's code page 437 glyph.
inline constexpr char32_t ByteGlyph = 0;        // the cell shows Cp437Glyph(chr)
inline constexpr char32_t WideTail = 0x110000;  // right half of the wide character to its left
inline constexpr char32_t Replacement = 0xFFFD;
// Combining marks one cell keeps; more are dropped (the terminal's cell
// holds no more).
inline constexpr int MaxMarks = 4;

// One laid-out cell. chr is the cell's byte in the image: the byte itself
// for code page 437 text, else the code page 437 byte that shows the same
// character, or '?' (so a plain-byte reader of the image, and a terminal
// without UTF-8 through its ASCII stand-ins, still sees something close).
struct Cell {
  char32_t text = ByteGlyph;
  uint8_t chr = ' ';
  uint8_t marks = 0;  // how many of mark[] are used
  char32_t mark[MaxMarks] = {};
};

// Lays `bytes`, read in `enc`, into row[col..width) and returns the column
// after the text, which passes `width` when the text does not fit (the
// cells past it are counted, not stored). Code page 437 is a byte a cell,
// every byte its glyph. A wide character that would cross `width` leaves a
// blank in the last cell instead.
int64_t LayOutText(std::string_view bytes, Encoding enc, Cell* row, int64_t col, int64_t width);

// The cell a code point takes in a row, and how many columns it covers:
// 2 for a wide character, 0 for a combining mark, 1 otherwise (a code
// point wcwidth calls unprintable shows as U+FFFD). Where the locale is not
// UTF-8 the terminal shows stand-ins, one column each.
struct Placed {
  Cell cell;
  int cols;
};
Placed PlaceCodePoint(char32_t cp);

// The Latin-1 byte that shows `c` (the inverse of the layout's reading of
// Latin-1, with Windows-1252's characters in 0x80-0x9F), if any: what a
// typed character stands for in a Latin-1 index.
std::optional<uint8_t> Latin1Byte(char32_t c);

// The encoding's name as the user sees it.
std::string_view EncodingName(Encoding enc);

}  // namespace xov::console
