// The screen writer: a picture's changes as few bytes as the terminal's
// capabilities allow.
#include "platform/screen_writer.h"

#include <algorithm>
#include <map>

namespace xov::platform {
namespace {

// Two cells look the same: a blank shows only its background (and, in
// reverse video, its foreground as background), so its boldness does not
// count; an erase leaves blanks without attributes.
bool Same(const Cell& a, const Cell& b) {
  // The right half of a wide character looks as its left half does; a
  // changed wide character differs in its left half and is written whole.
  if (a.ch == kWideTail && b.ch == kWideTail) return true;
  if (a.ch == U' ' && b.ch == U' ' && a.marks.empty() && b.marks.empty())
    return a.style.fg == b.style.fg && a.style.bg == b.style.bg &&
           a.style.reverse == b.style.reverse;
  return a == b;
}

bool SameRow(const Cell* a, const Cell* b, int cols) {
  for (int c = 0; c < cols; ++c)
    if (!Same(a[c], b[c])) return false;
  return true;
}

// The parameters of an SGR sequence ("\e[31m" gives "31"), or nothing
// when it is no plain SGR sequence.
std::optional<std::string> SgrParams(const std::string& seq) {
  if (seq.size() < 3 || seq.compare(0, 2, "\x1b[") != 0 || seq.back() != 'm') return std::nullopt;
  std::string params = seq.substr(2, seq.size() - 3);
  for (char ch : params)
    if ((ch < '0' || ch > '9') && ch != ';') return std::nullopt;
  return params;
}

std::string Repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The shortest of the ways to do something n times: the one-step
// capability repeated (for a few steps, or where there is no other) or the
// counted one.
std::string Shortest(const std::string& one, const std::function<std::string(int)>& counted,
                     int n) {
  std::string best = counted ? counted(n) : std::string();
  if (!one.empty() && (n <= 4 || best.empty())) {
    std::string r = Repeated(one, n);
    if (best.empty() || r.size() < best.size()) best = r;
  }
  return best;
}

}  // namespace

void ScreenWriter::Forget() {
  shown_.clear();
  row_ = col_ = -1;
  pen_.reset();
}

Cell ScreenWriter::Erased() const {
  Style s = pen_.value_or(Style{});
  return Cell{U' ', caps_.bce ? Style{s.fg, s.bg, false, false} : Style{}};
}

std::string ScreenWriter::Glyph(const Cell& cell) const {
  std::string out;
  if (cell.ch == kWideTail) return out;  // written with the character before it
  auto put = [this, &out](char32_t ch) {
    if (!caps_.utf8 || ch < 0x80) {
      out += static_cast<char>(ch < 0x100 ? ch : U'?');
    } else if (ch < 0x800) {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xE0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (ch >> 18));
      out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  };
  put(cell.ch);
  if (caps_.utf8)
    for (char32_t mark : cell.marks) put(mark);
  return out;
}

// The cheapest way there: absolute, or from where the cursor is by a
// vertical and a horizontal step (each the cheapest of its kind).
std::string ScreenWriter::Move(int row, int col) {
  if (row == row_ && col == col_) return {};
  std::string best = row == 0 && col == 0 && !caps_.home.empty() ? caps_.home : caps_.cup(row, col);
  if (row_ >= 0 && col_ >= 0) {
    std::vector<std::string> vertical, horizontal;
    if (row == row_) {
      vertical.emplace_back();
    } else {
      int n = row > row_ ? row - row_ : row_ - row;
      std::string v =
          row > row_ ? Shortest(caps_.cud1, caps_.cud, n) : Shortest(caps_.cuu1, caps_.cuu, n);
      if (!v.empty()) vertical.push_back(v);
      if (caps_.vpa) vertical.push_back(caps_.vpa(row));
    }
    if (col == col_) horizontal.emplace_back();
    if (col == 0 && !caps_.cr.empty()) horizontal.push_back(caps_.cr);
    if (col > col_) {
      std::string h = Shortest(caps_.cuf1, caps_.cuf, col - col_);
      if (!h.empty()) horizontal.push_back(h);
    } else if (col < col_) {
      std::string h = Shortest(caps_.cub1, caps_.cub, col_ - col);
      if (!h.empty()) horizontal.push_back(h);
    }
    if (caps_.hpa) horizontal.push_back(caps_.hpa(col));
    for (const std::string& h : horizontal)
      for (const std::string& v : vertical)
        if (h.size() + v.size() < best.size()) best = h + v;
  }
  row_ = row;
  col_ = col;
  return best;
}

// The attributes of `s`, from those set now: one SGR sequence where the
// terminal speaks SGR, else its capabilities one after another.
std::string ScreenWriter::Pen(const Style& s) {
  if (pen_ && *pen_ == s) return {};
  Style from = pen_.value_or(Style{});
  bool reset = !pen_ || (from.bold && !s.bold) || (from.reverse && !s.reverse);
  std::string out;
  if (caps_.ansi) {
    std::string params = reset ? "0" : "";
    if (reset) from = Style{};
    auto add = [&params](const std::string& p) { params += (params.empty() ? "" : ";") + p; };
    if (s.bold && !from.bold) add("1");
    if (s.reverse && !from.reverse) add("7");
    auto colour = [&](int want, int was, const std::function<std::string(int)>& set,
                      const char* plain) {
      if (want == was) return true;
      if (want < 0) {
        add(plain);
        return true;
      }
      auto p = set ? SgrParams(set(want)) : std::nullopt;
      if (p) add(*p);
      return p.has_value();
    };
    if (colour(s.fg, from.fg, caps_.setaf, "39") && colour(s.bg, from.bg, caps_.setab, "49")) {
      pen_ = s;
      return params == "0" ? "\x1b[m" : "\x1b[" + params + "m";
    }
    from = pen_.value_or(Style{});
  }
  // Back to the default colours takes sgr0 as well.
  if (reset || (s.fg < 0 && from.fg >= 0) || (s.bg < 0 && from.bg >= 0)) {
    out += caps_.sgr0;
    from = Style{};
  }
  if (s.bold && !from.bold) out += caps_.bold;
  if (s.reverse && !from.reverse) out += caps_.rev;
  if (s.fg >= 0 && s.fg != from.fg && caps_.setaf) out += caps_.setaf(s.fg);
  if (s.bg >= 0 && s.bg != from.bg && caps_.setab) out += caps_.setab(s.bg);
  pen_ = s;
  return out;
}

std::string ScreenWriter::Plain() {
  if (pen_ && *pen_ == Style{}) return {};
  pen_ = Style{};
  return caps_.sgr0;
}

std::string ScreenWriter::HandOver() {
  std::string out = Move(0, 0) + Plain();
  Forget();
  return out;
}

// Clears the screen in the colours most of its blanks have (the terminal's
// default ones where it would not erase in colour).
void ScreenWriter::Repaint(const std::vector<Cell>& cells, std::string& out) {
  Style clear_in{};
  if (caps_.bce) {
    std::map<std::pair<int, int>, int> blanks;
    for (const Cell& c : cells)
      if (c.ch == U' ' && !c.style.reverse) ++blanks[{c.style.fg, c.style.bg}];
    int most = 0;
    for (auto [colours, n] : blanks)
      if (n > most) {
        most = n;
        clear_in = Style{colours.first, colours.second, false, false};
      }
  }
  out += Pen(clear_in);
  out += caps_.clear;
  row_ = col_ = 0;
  shown_.assign(cells.size(), Erased());
}

// Where the rows above the last show the rows that are there now moved up
// or down by whole rows, deletes and inserts lines to move them there (the
// last row, the status line, stays).
void ScreenWriter::Scroll(const std::vector<Cell>& cells, std::string& out) {
  const int list = rows_ - 1;
  bool lines = (caps_.il || !caps_.il1.empty()) && (caps_.dl || !caps_.dl1.empty());
  if (list < 4 || !lines) return;
  auto want = [&](int r) { return cells.data() + static_cast<size_t>(r) * cols_; };
  auto shown = [&](int r) { return shown_.data() + static_cast<size_t>(r) * cols_; };
  int in_place = 0;
  for (int r = 0; r < list; ++r) in_place += SameRow(want(r), shown(r), cols_);
  int best = 0, best_rows = in_place + 2;  // worth it for three rows or more
  for (int k = 1; k < list - 2; ++k) {
    int up = 0, down = 0;
    for (int r = 0; r + k < list; ++r) {
      up += SameRow(want(r), shown(r + k), cols_);
      down += SameRow(want(r + k), shown(r), cols_);
    }
    if (up > best_rows) best = k, best_rows = up;
    if (down > best_rows) best = -k, best_rows = down;
  }
  if (best == 0) return;
  int k = best > 0 ? best : -best;
  auto lines_op = [k](const std::string& one, const std::function<std::string(int)>& counted) {
    return Shortest(one, counted, k);
  };
  if (!caps_.bce) out += Pen(Style{});
  // Deleting k lines at the top and inserting k above the last row moves
  // the list up; deleting above the last row and inserting at the top
  // moves it down.
  int del_at = best > 0 ? 0 : list - k, ins_at = best > 0 ? list - k : 0;
  out += Move(del_at, 0);
  out += lines_op(caps_.dl1, caps_.dl);
  row_ = col_ = -1;
  out += Move(ins_at, 0);
  out += lines_op(caps_.il1, caps_.il);
  row_ = col_ = -1;
  Cell blank = Erased();
  if (best > 0) {
    std::copy(shown_.begin() + static_cast<ptrdiff_t>(k) * cols_,
              shown_.begin() + static_cast<ptrdiff_t>(list) * cols_, shown_.begin());
    std::fill(shown_.begin() + static_cast<ptrdiff_t>(list - k) * cols_,
              shown_.begin() + static_cast<ptrdiff_t>(list) * cols_, blank);
  } else {
    std::copy_backward(shown_.begin(), shown_.begin() + static_cast<ptrdiff_t>(list - k) * cols_,
                       shown_.begin() + static_cast<ptrdiff_t>(list) * cols_);
    std::fill(shown_.begin(), shown_.begin() + static_cast<ptrdiff_t>(k) * cols_, blank);
  }
}

// One row: its changed cells, reached by moves or by writing the unchanged
// ones between when that is shorter; its blank end erased where an erase
// leaves it as wanted.
void ScreenWriter::Row(const std::vector<Cell>& cells, int r, std::string& out) {
  const Cell* want = cells.data() + static_cast<size_t>(r) * cols_;
  Cell* shown = shown_.data() + static_cast<size_t>(r) * cols_;
  int first = 0;
  while (first < cols_ && Same(shown[first], want[first])) ++first;
  if (first == cols_) return;

  auto erasable = [this](const Style& s) {
    return !caps_.el.empty() && !s.reverse && (caps_.bce || (s.fg < 0 && s.bg < 0 && !s.bold));
  };
  const Style end = want[cols_ - 1].style;
  int tail = cols_;
  while (tail > 0 && want[tail - 1].ch == U' ' && Same(want[tail - 1], want[cols_ - 1])) --tail;
  // Where the blanks between the first change and the blank end all look
  // alike and would mostly be written, the row is erased in their colours
  // from the first change on, and only its glyphs are written after.
  int blank = first;
  while (blank < tail && want[blank].ch != U' ') ++blank;
  if (blank < tail && erasable(want[blank].style)) {
    bool alike = true;
    int written = 0, again = 0;  // blanks that would be written; glyphs written again
    for (int c = first; c < tail && alike; ++c) {
      if (want[c].ch == U' ') {
        alike = Same(want[c], want[blank]);
        written += !Same(shown[c], want[c]);
      } else {
        again += Same(shown[c], want[c]);
      }
    }
    if (alike && written > again + 4) {
      out += Move(r, first);
      out += Pen(want[blank].style);
      out += caps_.el;
      std::fill(shown + first, shown + cols_, Erased());
    }
  }
  bool erase = false;
  if (erasable(end) && tail < cols_)
    for (int c = tail; c < cols_ && !erase; ++c) erase = !Same(shown[c], want[c]);
  const int last = erase ? tail : cols_;
  const bool corner = r == rows_ - 1 && caps_.am && !caps_.xenl;

  for (int c = first; c < last; ++c) {
    if (Same(shown[c], want[c]) || want[c].ch == kWideTail) continue;
    if (corner && c == cols_ - 1) break;  // writing there would scroll the screen
    // Writing the unchanged cells up to c may be shorter than a move.
    std::string gap;
    bool by_writing = row_ == r && col_ >= 0 && col_ < c && pen_;
    for (int g = col_; by_writing && g < c; ++g) {
      by_writing = want[g].style == *pen_ && (g > col_ || want[g].ch != kWideTail);
      gap += Glyph(want[g]);
    }
    std::string move = Move(r, c);
    out += by_writing && gap.size() <= move.size() ? gap : move;
    out += Pen(want[c].style);
    out += Glyph(want[c]);
    shown[c] = want[c];
    int next = c + 1;
    if (next < cols_ && want[next].ch == kWideTail) shown[next] = want[next], ++next;
    col_ = next < cols_ ? next : -1;  // after the last column: wherever the terminal keeps it
  }
  if (erase) {
    out += Move(r, tail);
    out += Pen(end);
    out += caps_.el;
    std::fill(shown + tail, shown + cols_, Erased());
  }
}

std::string ScreenWriter::Update(const std::vector<Cell>& cells, int rows, int cols, int cursor_row,
                                 int cursor_col) {
  std::string out;
  if (rows != rows_ || cols != cols_ || shown_.size() != cells.size()) {
    shown_.clear();
    rows_ = rows;
    cols_ = cols;
  }
  if (shown_.empty())
    Repaint(cells, out);
  else
    Scroll(cells, out);
  // Rows whose first change is in the attributes set now go first (the
  // status line, last drawn the time before), then the others from the top.
  std::vector<bool> done(static_cast<size_t>(rows_), false);
  for (int r = 0; r < rows_ && pen_; ++r) {
    const Cell* want = cells.data() + static_cast<size_t>(r) * cols_;
    const Cell* shown = shown_.data() + static_cast<size_t>(r) * cols_;
    int c = 0;
    while (c < cols_ && Same(shown[c], want[c])) ++c;
    if (c < cols_ && want[c].style == *pen_) {
      Row(cells, r, out);
      done[static_cast<size_t>(r)] = true;
    }
  }
  for (int r = 0; r < rows_; ++r)
    if (!done[static_cast<size_t>(r)]) Row(cells, r, out);
  out += Move(cursor_row, cursor_col);
  return out;
}

}  // namespace xov::platform
