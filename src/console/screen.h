// The screen image and the text operations that write into it. The image is
// rows of ScrCols() cells (character byte, attribute byte), row-major, as
// wide as the terminal and never narrower than 80; every write
// goes at the output position Addr in the current attribute Attr, and
// ShowScr hands the image to the platform only when it changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "console/state.h"
#include "console/text_cells.h"

namespace xov::console {

// One cell of the image, seen through the two bytes it is made of and the
// character it shows when that is not the byte's glyph.
struct CellRef {
  uint8_t& Chr;
  uint8_t& Attr;
  char32_t& Text;
};

// Starts the console afresh on a platform: an image of the platform's size,
// blank in attribute 0, the output position at column 1, row 1, nothing
// changed and no key pending.
void AttachPlatform(Platform& platform);
// Forgets the platform (the image stays, for inspection).
void DetachPlatform();
Platform& CurrentPlatform();

// Rows of the image; the last one holds the status line.
int ScrRows();
// Cells of each row: the one source of the screen's width.
int ScrCols();
// Bytes of each row of ScrBuf.
inline int RowBytes() {
  return 2 * ScrCols();
}
// Makes the image `rows` rows tall and `cols` cells wide (at least 80),
// keeping what fits; new cells are blank.
void ResizeImage(int rows, int cols);
void ResizeImage(int rows);  // keeps the width

CellRef Screen(int x, int y);  // 1-based column and row; must lie inside the image
// What the cell shows: its character and combining marks; empty for the
// right half of a wide character.
std::u32string Glyphs(int x, int y);

void GoToXY(int x, int y);
void ClrScr();
// The program's own text: code page 437, a byte a cell.
void WriteStr(std::string_view s);
// Laid-out cells (console/text_cells.h), in the current attribute.
void WriteCells(const Cell* cells, uint32_t n);
void WriteChr(uint8_t ch);
void WriteSp(int n);
void WriteInt(int64_t v, int w);
int WhereX();
int WhereY();
void TextColor(uint8_t col);
void TextBackground(uint8_t col);
void ShowScr();
void HideCursor();

// The console unit's hardware cursor: 1-based column and row of the screen.
void CrtGotoXY(int x, int y);
// The warning beep.
void Beep();

// What a cell shows, from its byte, text and marks (null when none).
std::u32string GlyphsOf(uint8_t chr, char32_t text, const std::u32string* marks);

// The stride-2 primitives: bytes go to every second byte of dest.
void Move12(const uint8_t* src, uint8_t* dest, uint32_t count);
void Fill2(uint8_t* dest, uint32_t count, uint8_t value);

}  // namespace xov::console
