// A second terminal emulator fed with a prefix of what the program wrote,
// so that a test can look at a frame that the live screen has already
// drawn over (the start-up screen of a fast load, say).
#pragma once

#include <vterm.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "harness/pty_session.h"

namespace xov::e2e {

class ReplayScreen {
 public:
  ReplayScreen(int cols, int rows, std::string_view bytes)
      : vt_(vterm_new(rows, cols), &vterm_free), cols_(cols) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }

  // Colours as PC colour numbers (indexed terminal colours only; -1 the
  // default, -2 anything else), like PtySession::Cell.
  CellInfo Cell(int col, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    CellInfo info;
    info.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    info.fg = Pc(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    info.bg = Pc(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    info.bold = cell.attrs.bold != 0;
    return info;
  }

  std::pair<int, int> CursorPos() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.col + 1, pos.row + 1};
  }

  // The row's text; non-ASCII cells show as '?'.
  std::string RowText(int row) const {
    std::string out;
    for (int col = 1; col <= cols_; ++col) {
      char32_t c = Cell(col, row).ch;
      out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
  }

 private:
  static int Pc(const VTermColor& c, bool is_default) {
    if (is_default) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx >= 16) return -2;
    return PcOfAnsi(c.indexed.idx);
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  int cols_;
};

}  // namespace xov::e2e
