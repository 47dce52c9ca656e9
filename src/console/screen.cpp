// Screen image state and text output.
#include "console/screen.h"

#include <algorithm>
#include <cassert>
#include <charconv>

#include "console/cp437.h"

namespace xov::console {

ConsoleState Console;

namespace {

// Cells that a write of n cells from Addr may touch without leaving the image.
uint32_t Room(uint32_t n) {
  if (Addr >= ScrSize) return 0;
  uint32_t left = (ScrSize - Addr) / 2;
  return n < left ? n : left;
}

// A cell made blank because the other half of its wide character went.
void Blank(uint32_t cell) {
  ScrBuf[2 * cell] = ' ';
  ScrText[cell] = ByteGlyph;
  ScrMarks.erase(cell);
}

// Cells first..first+n are about to be written: their text and marks go,
// and a wide character that loses one half to the write loses the other
// too, so the image never holds half a character.
void Overwrite(uint32_t first, uint32_t n) {
  const uint32_t end = first + n;
  if (ScrText[first] == WideTail && first > 0) Blank(first - 1);
  if (end < ScrText.size() && ScrText[end] == WideTail) Blank(end);
  std::fill(ScrText.begin() + first, ScrText.begin() + end, ByteGlyph);
  if (!ScrMarks.empty()) ScrMarks.erase(ScrMarks.lower_bound(first), ScrMarks.lower_bound(end));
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
  ScrText.assign(ScrSize / 2, ByteGlyph);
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
  const size_t cells = static_cast<size_t>(cols) * rows;
  if (cols == Console.Cols) {
    ScrBuf.resize(2 * cells, 0);
    ScrText.resize(cells, ByteGlyph);
    ScrMarks.erase(ScrMarks.lower_bound(static_cast<uint32_t>(cells)), ScrMarks.end());
  } else {
    // Each kept row keeps its left cells; a wider row is blank on the right.
    const size_t old_cols = static_cast<size_t>(Console.Cols);
    const size_t keep_rows = std::min<size_t>(rows, static_cast<size_t>(ScrRows()));
    const size_t keep = std::min<size_t>(cols, old_cols);
    std::vector<uint8_t> bytes(2 * cells, 0);
    std::vector<char32_t> text(cells, ByteGlyph);
    CellMarks marks;
    for (size_t r = 0; r < keep_rows; ++r) {
      std::copy_n(ScrBuf.begin() + static_cast<ptrdiff_t>(2 * r * old_cols), 2 * keep,
                  bytes.begin() + static_cast<ptrdiff_t>(2 * r * cols));
      std::copy_n(ScrText.begin() + static_cast<ptrdiff_t>(r * old_cols), keep,
                  text.begin() + static_cast<ptrdiff_t>(r * cols));
      for (auto it = ScrMarks.lower_bound(static_cast<uint32_t>(r * old_cols));
           it != ScrMarks.end() && it->first < r * old_cols + keep; ++it)
        marks.emplace(static_cast<uint32_t>(r * cols + (it->first - r * old_cols)), it->second);
      // A wide character whose right half was cut off goes whole.
      const size_t edge = r * old_cols + keep;
      if (keep < old_cols && ScrText[edge] == WideTail) {
        const size_t head = r * cols + keep - 1;
        bytes[2 * head] = ' ';
        text[head] = ByteGlyph;
        marks.erase(static_cast<uint32_t>(head));
      }
    }
    ScrBuf.swap(bytes);
    ScrText.swap(text);
    ScrMarks.swap(marks);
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
  const size_t k = static_cast<size_t>(y - 1) * ScrCols() + (x - 1);
  return {ScrBuf[2 * k], ScrBuf[2 * k + 1], ScrText[k]};
}

std::u32string GlyphsOf(uint8_t chr, char32_t text, const std::u32string* marks) {
  if (text == WideTail) return {};
  std::u32string out(1, text == ByteGlyph ? Cp437Glyph(chr) : text);
  if (marks != nullptr) out += *marks;
  return out;
}

std::u32string Glyphs(int x, int y) {
  CellRef c = Screen(x, y);
  auto it = ScrMarks.find(static_cast<uint32_t>((y - 1) * ScrCols() + (x - 1)));
  return GlyphsOf(c.Chr, c.Text, it == ScrMarks.end() ? nullptr : &it->second);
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
  std::fill(ScrText.begin(), ScrText.end(), ByteGlyph);
  ScrMarks.clear();
  Addr = 0;
  ScrOld = true;
}

void WriteStr(std::string_view s) {
  if (s.empty()) return;
  uint32_t n = Room(static_cast<uint32_t>(s.size()));
  if (n > 0) {
    Overwrite(Addr / 2, n);
    Move12(reinterpret_cast<const uint8_t*>(s.data()), ScrBuf.data() + Addr, n);
    Fill2(ScrBuf.data() + Addr + 1, n, Attr);
  }
  Advance(static_cast<uint32_t>(s.size()));
  ScrOld = true;
}

void WriteCells(const Cell* cells, uint32_t count) {
  if (count == 0) return;
  uint32_t n = Room(count);
  if (n > 0) {
    const uint32_t first = Addr / 2;
    Overwrite(first, n);
    for (uint32_t k = 0; k < n; ++k) {
      const Cell& c = cells[k];
      ScrBuf[2 * (first + k)] = c.chr;
      ScrBuf[2 * (first + k) + 1] = Attr;
      ScrText[first + k] = c.text;
      if (c.marks > 0) ScrMarks[first + k].assign(c.mark, c.marks);
    }
    // The image never holds half a character: a wide one cut by the end of
    // the image goes whole.
    if (n < count && cells[n].text == WideTail) Blank(first + n - 1);
  }
  Advance(count);
  ScrOld = true;
}

void WriteChr(uint8_t ch) {
  WriteStr(std::string_view(reinterpret_cast<const char*>(&ch), 1));
}

void WriteSp(int n) {
  if (n <= 0) return;
  uint32_t k = Room(static_cast<uint32_t>(n));
  if (k > 0) {
    Overwrite(Addr / 2, k);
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
  CurrentPlatform().Show(ImageView{std::span<const uint8_t>(ScrBuf.data(), ScrSize),
                                   std::span<const char32_t>(ScrText), ScrMarks, ScrRows()});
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
