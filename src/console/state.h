// The console's run-wide state: the image and its size, the output
// position and colour, the changed flag, the platform and the pending
// extended-key code, in one object that one call starts afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "console/platform.h"

namespace xov::console {

inline constexpr int RefCols = 80, RefRows = 25;  // the reference screen is 80 x 25
// Below these the terminal cannot show the layout; wider terminals get a
// wider image, taller ones more list rows.
inline constexpr int MinCols = RefCols, MinRows = 24;

// Everything the console keeps for the whole run, in one place so that one
// call starts it afresh.
struct ConsoleState {
  // The image as bytes (ScrBuf) and as cells (Screen); ScrSize bytes long,
  // rows of Cols cells.
  std::vector<uint8_t> ScrBuf = std::vector<uint8_t>(static_cast<size_t>(2 * RefCols) * RefRows, 0);
  uint32_t ScrSize = 2 * RefCols * RefRows;
  int Cols = RefCols;
  // Per cell, the character it shows when that is not its byte's code page
  // 437 glyph (console/text_cells.h), and the combining marks of the cells
  // that have any, by cell number.
  std::vector<char32_t> ScrText = std::vector<char32_t>(static_cast<size_t>(RefCols) * RefRows, 0);
  CellMarks ScrMarks;
  // Byte offset of the output cell; always even. May point past the image,
  // in which case writes are dropped.
  uint32_t Addr = 0;
  uint8_t Attr = 0;           // the colour every write uses
  bool ScrOld = false;        // the image changed since it was last shown
  Platform* Shown = nullptr;  // what shows the image and gives the keys
  // The second code of an extended key, announced by ReadKey returning 0
  // and not yet delivered; 0 when nothing is pending.
  uint8_t ExtKeyChar = 0;
};
extern ConsoleState Console;

// The state's fields under the names the text operations and their callers
// use.
inline std::vector<uint8_t>& ScrBuf = Console.ScrBuf;
inline uint32_t& ScrSize = Console.ScrSize;
inline std::vector<char32_t>& ScrText = Console.ScrText;
inline CellMarks& ScrMarks = Console.ScrMarks;
inline uint32_t& Addr = Console.Addr;
inline uint8_t& Attr = Console.Attr;
inline bool& ScrOld = Console.ScrOld;
inline uint8_t& ExtKeyChar = Console.ExtKeyChar;

}  // namespace xov::console
