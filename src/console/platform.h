// The narrow interface between the console and whatever shows its image:
// a real terminal (platform/) or a headless stand-in for tests and benchmarks.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace xov::console {

// One keystroke as the PC keyboard reports it: a character code, or 0 and a
// scan code for keys without a character of their own. A typed character
// beyond ASCII also comes as Unicode in `text`, for an index read in another
// encoding than code page 437; `ch` is then its code page byte, or 0 (and
// scan 0) when the code page has none.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
  char32_t text = 0;
  // A mouse event's cell, 1-based; 0 for every key.
  uint16_t col = 0, row = 0;

  static constexpr KeyStroke Chr(uint8_t c) { return {c, 0}; }
  static constexpr KeyStroke Ext(uint8_t scan_code) { return {0, scan_code}; }
  // The keyboard marks a key without a character with 0 or 224.
  constexpr bool Extended() const { return ch == 0 || ch == 224; }
  friend constexpr bool operator==(KeyStroke, KeyStroke) = default;
};

// Scan code of the pseudo-key that reports a change of the terminal's size.
// It is no key of the PC keyboard, so no binding can collide with it.
inline constexpr uint8_t ResizeScan = 0xFF;
// Esc pressed while the terminal is too small to show the program: whatever
// window is open, the run ends.
inline constexpr uint8_t QuitScan = 0xFE;
// A bracketed paste: the pasted characters come as ordinary keys between
// these two pseudo-keys, so a reader can take them as text or skip them.
inline constexpr uint8_t PasteBeginScan = 0xFD, PasteEndScan = 0xFC;
// The mouse: a turn of the wheel, a click and a double click of the left
// button, each with the cell it happened on.
inline constexpr uint8_t WheelUpScan = 0xFB, WheelDownScan = 0xFA, ClickScan = 0xF9,
                         DoubleClickScan = 0xF8;
constexpr bool IsMouse(KeyStroke k) {
  return k.ch == 0 && k.scan >= DoubleClickScan && k.scan <= WheelUpScan;
}

// Thrown out of a blocking platform call when the run must end: a terminating
// signal arrived or the terminal went away. The program unwinds, restores the
// terminal and exits with 128 + signal.
struct Interrupted {
  int signal;
};

// Combining marks of the image's cells that have any, by cell number
// (row-major from 0).
using CellMarks = std::map<uint32_t, std::u32string>;

// The image as the platform gets it: rows of cells, each a character byte
// then an attribute byte (background x 16 + foreground); per cell the
// character it shows when that is not the byte's code page 437 glyph (0),
// and the combining marks.
struct ImageView {
  std::span<const uint8_t> bytes;
  std::span<const char32_t> text;
  const CellMarks& marks;
  int rows;
  int cols() const { return rows > 0 ? static_cast<int>(text.size()) / rows : 0; }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows the image, whose rows have as many cells as Cols() said when it
  // was made.
  virtual void Show(const ImageView& image) = 0;
  // Places the hardware cursor, 1-based on the whole screen.
  virtual void PlaceCursor(int col, int row) = 0;
  virtual void Bell() = 0;
  // Waits for the next keystroke. A size change comes as {0, ResizeScan}.
  virtual KeyStroke ReadKey() = 0;
  // True when a complete keystroke is waiting; never waits, takes nothing.
  virtual bool KeyWaiting() = 0;
  virtual void Sleep(int ms) = 0;
  // Rows of the image the screen shows now (the last one is the status line).
  virtual int Rows() = 0;
  // Columns of the image the screen shows now: the terminal's width, at
  // least 80.
  virtual int Cols() = 0;
  // Gives a pending signal its effect during long work that reads no keys.
  virtual void CheckSignals() {}
};

}  // namespace xov::console
