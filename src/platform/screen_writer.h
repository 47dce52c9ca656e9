// The bytes that bring a terminal from the picture it shows to the next
// one: only the cells that changed, each run reached by the shortest cursor
// move the terminal offers, colours and attributes set in one sequence and
// kept from one update to the next, blank ends of rows erased where the
// terminal erases in the colour set, and a list moved by whole rows sent as
// deleted and inserted lines. Pure: the capabilities come in as strings
// and expanders, so it can be tested against a terminal emulator.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xov::platform {

// Colours are the terminal's numbers (ANSI order); -1 is its default.
struct Style {
  int fg = -1, bg = -1;
  bool bold = false, reverse = false;
  bool operator==(const Style&) const = default;
};

// The right half of a wide character, which the cell to its left shows.
inline constexpr char32_t kWideTail = 0x110000;

struct Cell {
  Cell() = default;
  Cell(char32_t c, Style s, std::u32string m = {}) : ch(c), style(s), marks(std::move(m)) {}
  char32_t ch = U' ';
  Style style;
  std::u32string marks;  // combining marks shown on the character
  bool operator==(const Cell&) const = default;
};

// What the terminal offers. An empty string or expander: not offered.
struct TermCaps {
  std::function<std::string(int row, int col)> cup;  // 0-based; required
  std::function<std::string(int)> hpa, vpa, cuf, cub, cuu, cud, il, dl, setaf, setab;
  std::string home, cr, cuf1, cub1, cuu1, cud1, el, clear, il1, dl1, sgr0, bold, rev;
  bool bce = false;   // erases (and inserts lines) in the background colour set
  bool am = true;     // writing the last column wraps
  bool xenl = true;   // ... only at the next character
  bool utf8 = true;   // characters go out as UTF-8, else as their low byte
  bool ansi = false;  // sgr0, bold, rev, setaf and setab are ECMA-48 SGR sequences
};

class ScreenWriter {
 public:
  explicit ScreenWriter(TermCaps caps) : caps_(std::move(caps)) {}

  // What the terminal shows, its cursor and its attributes are not known
  // any more (a size change, a repaint asked for, someone else's output):
  // the next update clears the screen and draws everything.
  void Forget();
  // The bytes that show `cells` (rows x cols, row by row) with the cursor
  // at row, col (0-based).
  std::string Update(const std::vector<Cell>& cells, int rows, int cols, int cursor_row,
                     int cursor_col);
  // The bytes that set the terminal's attributes to its defaults, the
  // picture kept.
  std::string Plain();
  // Plain, with the cursor at the top left corner first; then Forget.
  // For handing the terminal to curses, which believes the cursor is
  // there or does not know where it is.
  std::string HandOver();

 private:
  std::string Move(int row, int col);
  std::string Pen(const Style& s);
  std::string Glyph(const Cell& cell) const;
  void Repaint(const std::vector<Cell>& cells, std::string& out);
  void Scroll(const std::vector<Cell>& cells, std::string& out);
  void Row(const std::vector<Cell>& cells, int row, std::string& out);
  // The cell an erase leaves with the attributes set now.
  Cell Erased() const;

  TermCaps caps_;
  std::vector<Cell> shown_;  // what the terminal shows; empty: not known
  int rows_ = 0, cols_ = 0;
  int row_ = -1, col_ = -1;   // the cursor; -1: not known
  std::optional<Style> pen_;  // the attributes set; none: not known
};

}  // namespace xov::platform
