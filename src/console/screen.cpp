// Screen image state and text output.
#include "console/screen.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace xov::console {

ConsoleState Console;

namespace {

// Cells that a write of n cells from Addr may touch without leaving the image.
uint32_t Room(uint32_t n) {
  if (Addr >= ScrSize) return 0;
  uint32_t left = (ScrSize - Addr) / 2;
  return n < left ? n : left;
}

// Moves the output position n cells on; a position past the image stays
// past it rather than wrapping round to the top.
void Advance(uint32_t n) {
  uint64_t next = static_cast<uint64_t>(Addr) + 2ull * n;
  Addr = next > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(next);
}
}  // namespace

void AttachPlatform(Platform& p) {
  Console = ConsoleState();
  Console.Shown = &p;
  Console.Cols = std::max(p.Cols(), MinCols);
  ScrBuf.assign(static_cast<size_t>(RowBytes()) * std::max(p.Rows(), 1), 0);
  ScrSize = static_cast<uint32_t>(ScrBuf.size());
}

void DetachPlatform() {
  Console.Shown = nullptr;
}

Platform& CurrentPlatform() {
  assert(Console.Shown != nullptr);
  return *Console.Shown;
}

int ScrRows() {
  return static_cast<int>(ScrSize / RowBytes());
}

int ScrCols() {
  return Console.Cols;
}

void ResizeImage(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, MinCols);
  if (cols == Console.Cols) {
    ScrBuf.resize(static_cast<size_t>(2 * cols) * rows, 0);
  } else {
    // Each kept row keeps its left cells; a wider row is blank on the right.
    std::vector<uint8_t> wider(static_cast<size_t>(2 * cols) * rows, 0);
    const size_t keep_rows = std::min<size_t>(rows, static_cast<size_t>(ScrRows()));
    const size_t keep = 2 * static_cast<size_t>(std::min(cols, Console.Cols));
    for (size_t r = 0; r < keep_rows; ++r)
      std::copy_n(ScrBuf.begin() + static_cast<ptrdiff_t>(r * 2 * Console.Cols), keep,
                  wider.begin() + static_cast<ptrdiff_t>(r * 2 * cols));
    ScrBuf.swap(wider);
    Console.Cols = cols;
  }
  ScrSize = static_cast<uint32_t>(ScrBuf.size());
  ScrOld = true;
}

void ResizeImage(int rows) {
  ResizeImage(rows, Console.Cols);
}

CellRef Screen(int x, int y) {
  assert(x >= 1 && x <= ScrCols() && y >= 1 && y <= ScrRows());
  uint8_t* cell = ScrBuf.data() + (y - 1) * RowBytes() + 2 * (x - 1);
  return {cell[0], cell[1]};
}

void Move12(const uint8_t* src, uint8_t* dest, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) dest[2 * k] = src[k];
}

void Fill2(uint8_t* dest, uint32_t count, uint8_t value) {
  for (uint32_t k = 0; k < count; ++k) dest[2 * k] = value;
}

void GoToXY(int x, int y) {
  // Column 0 or row 0 would give an offset before the image, and a huge row
  // one that does not fit: send those far past its end instead, where writes
  // are dropped.
  int64_t off = 2 * (static_cast<int64_t>(x) - 1) + RowBytes() * (static_cast<int64_t>(y) - 1);
  Addr = off < 0 || off > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(off);
}

void ClrScr() {
  uint32_t cells = ScrSize / 2;
  Fill2(ScrBuf.data(), cells, ' ');
  Fill2(ScrBuf.data() + 1, cells, Attr);
  Addr = 0;
  ScrOld = true;
}

void WriteStr(std::string_view s) {
  if (s.empty()) return;
  uint32_t n = Room(static_cast<uint32_t>(s.size()));
  if (n > 0) {
    Move12(reinterpret_cast<const uint8_t*>(s.data()), ScrBuf.data() + Addr, n);
    Fill2(ScrBuf.data() + Addr + 1, n, Attr);
  }
  Advance(static_cast<uint32_t>(s.size()));
  ScrOld = true;
}

void WriteChr(uint8_t ch) {
  WriteStr(std::string_view(reinterpret_cast<const char*>(&ch), 1));
}

void WriteSp(int n) {
  if (n <= 0) return;
  uint32_t k = Room(static_cast<uint32_t>(n));
  if (k > 0) {
    Fill2(ScrBuf.data() + Addr, k, ' ');
    Fill2(ScrBuf.data() + Addr + 1, k, Attr);
  }
  Advance(static_cast<uint32_t>(n));
  ScrOld = true;
}

void WriteInt(int64_t v, int w) {
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  (void)ec;
  int len = static_cast<int>(end - text);
  if (len < w) WriteSp(w - len);
  WriteStr(std::string_view(text, static_cast<size_t>(len)));
  ScrOld = true;
}

int WhereX() {
  return static_cast<int>((Addr / 2) % ScrCols() + 1);
}
int WhereY() {
  return static_cast<int>(Addr / RowBytes() + 1);
}

void TextColor(uint8_t col) {
  Attr = static_cast<uint8_t>((Attr & 0xF0) + col);
}
void TextBackground(uint8_t col) {
  Attr = static_cast<uint8_t>(16 * col + (Attr & 0x0F));
}

void ShowScr() {
  if (!ScrOld) return;
  CurrentPlatform().Show(std::span<const uint8_t>(ScrBuf.data(), ScrSize), ScrRows());
  ScrOld = false;
}

void HideCursor() {
  CrtGotoXY(ScrCols(), ScrRows());
}

void CrtGotoXY(int x, int y) {
  CurrentPlatform().PlaceCursor(x, y);
}
void Beep() {
  CurrentPlatform().Bell();
}

}  // namespace xov::console
