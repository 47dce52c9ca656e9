// The screen writer against a terminal emulator (libvterm): whatever the
// pictures, the terminal shows each one exactly after its update, under
// the descriptions of the terminals people use; and what it sends for a
// few pictures whose shortest form is known.
#include "platform/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/term_caps.h"

namespace xov::platform {
namespace {

constexpr int kRows = 25, kCols = 80;

// The emulator's cell as a Cell (colours 0-15 as the terminal's numbers,
// -1 its default).
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kRows, kCols), &vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void Feed(const std::string& bytes) {
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  Cell At(int row, int col) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    Cell cell;
    cell.ch = c.chars[0] == 0                           ? U' '
              : c.chars[0] == static_cast<uint32_t>(-1) ? kWideTail
                                                        : static_cast<char32_t>(c.chars[0]);
    for (int i = 1;
         i < VTERM_MAX_CHARS_PER_CELL && cell.ch != U' ' && cell.ch != kWideTail && c.chars[i] != 0;
         ++i)
      cell.marks += static_cast<char32_t>(c.chars[i]);
    cell.style.fg = Colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
    cell.style.bg = Colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
    cell.style.bold = c.attrs.bold != 0;
    cell.style.reverse = c.attrs.reverse != 0;
    return cell;
  }
  std::pair<int, int> Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return {pos.row, pos.col};
  }

 private:
  static int Colour(const VTermColor& c, bool is_default) {
    if (is_default) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
  }
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
};

// Pictures shaped like the program's: list rows of names, numbers and
// descriptions on one background, the bar, a status line of two styles,
// windows over the list, the list moved by whole rows.
class Pictures {
 public:
  // colours: 16, 8 (bright ones by bold) or 0 (attributes alone).
  Pictures(int colours, unsigned seed) : colour_(colours > 0), random_(seed) {
    bool eight = colours == 8;
    plain_ = colour_ ? Style{eight ? 7 : 15, 4, eight, false} : Style{};
    file_ = colour_ ? Style{7, 4, false, false} : Style{};
    bar_ = colour_ ? Style{4, 7, false, false} : Style{-1, -1, false, true};
    status_ = colour_ ? Style{0, 6, false, false} : Style{-1, -1, false, true};
    window_ = colour_ ? Style{eight ? 3 : 11, 2, true, false} : Style{-1, -1, true, true};
    for (int i = 0; i < 200; ++i) entries_.push_back(Entry());
    cells_.assign(kRows * kCols, Cell{U' ', plain_});
    Draw();
  }
  const std::vector<Cell>& cells() const { return cells_; }

  // One key's worth of change.
  void Step() {
    switch (Pick(8)) {
      case 0:
      case 1:
        bar_row_ = Pick(kRows - 1);  // a bar move
        break;
      case 2:
        top_ = std::min<int>(top_ + 1 + Pick(3), static_cast<int>(entries_.size()) - kRows);
        break;  // the list scrolled down by a row or a few
      case 3:
        top_ = std::max(0, top_ - 1 - Pick(3));
        break;
      case 4:
        top_ = Pick(static_cast<int>(entries_.size()) - kRows);  // a page
        break;
      case 5:
        shown_ = Pick(kRows);            // fewer entries: blank rows below them
        default_blanks_ = Pick(2) == 1;  // in the terminal's default colours
        break;
      case 6:
        window_open_ = !window_open_;
        break;
      default:
        status_text_ = Text(Pick(20));
        break;
    }
    Draw();
  }
  int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

 private:
  // Letters, blanks, box and check glyphs, a letter with a combining mark
  // (written as the letter then kMark) and a wide character (the character
  // then kWideTail).
  static constexpr char32_t kMark = 0x301, kWide = 0x4E2D;
  std::u32string Text(int n) {
    static const std::u32string letters =
        U"abcdefghijklmnopqrstuvwxyz0123456789.-_ \u2502\u221a\u4e2d\u0301";
    std::u32string t;
    for (int i = 0; i < n; ++i) {
      char32_t ch = letters[static_cast<size_t>(Pick(static_cast<int>(letters.size())))];
      if (ch == kMark) t += U'e';
      t += ch;
      if (ch == kWide) t += kWideTail;
    }
    return t;
  }
  std::u32string Entry() {
    std::u32string name = Text(1 + Pick(14));
    name.resize(15, U' ');
    std::u32string size = Text(Pick(6));
    return name + size + std::u32string(2 + Pick(4), U' ') + Text(Pick(54));
  }
  // Writes text from col on, as the console does: a mark goes on the cell
  // before it, a wide character that would not fit leaves a blank, and
  // half a wide character overwritten leaves a blank in the other half.
  void Put(int row, int col, const std::u32string& text, Style style) {
    Cell* cells = cells_.data() + static_cast<size_t>(row) * kCols;
    for (size_t i = 0; i < text.size() && col < kCols; ++i) {
      if (text[i] == kMark) {
        if (col > 0 && cells[col - 1].ch != kWideTail) cells[col - 1].marks = {kMark};
        continue;
      }
      if (text[i] == kWideTail) continue;
      bool wide = text[i] == kWide;
      if (cells[col].ch == kWideTail) cells[col - 1] = Cell{U' ', cells[col - 1].style};
      int end = wide ? col + 2 : col + 1;
      if (end > kCols) {
        cells[col] = Cell{U' ', style};
        break;
      }
      if (end < kCols && cells[end].ch == kWideTail) cells[end] = Cell{U' ', cells[end].style};
      cells[col] = Cell{text[i], style};
      if (wide) cells[col + 1] = Cell{kWideTail, style};
      col = end;
    }
  }
  void Draw() {
    for (int r = 0; r < kRows - 1; ++r) {
      bool bar = r == bar_row_;
      Style s = bar ? bar_ : (r % 3 ? file_ : plain_);
      Put(r, 0, std::u32string(kCols, U' '), r >= shown_ && default_blanks_ ? Style{} : s);
      if (r < shown_) Put(r, 0, entries_[static_cast<size_t>(top_ + r)], s);
    }
    Put(kRows - 1, 0, std::u32string(kCols, U' '), status_);
    Put(kRows - 1, 1, U"Pos: " + status_text_, status_);
    Put(kRows - 1, 14, U"\u2502", colour_ ? Style{4, 6, false, false} : status_);
    if (window_open_)
      for (int r = 5; r < 12; ++r) Put(r, 20, U" " + Text(30) + U" ", window_);
  }

  bool colour_;
  std::mt19937 random_;
  Style plain_, file_, bar_, status_, window_;
  std::vector<std::u32string> entries_;
  std::vector<Cell> cells_;
  int top_ = 0, bar_row_ = 0, shown_ = kRows - 1;
  bool window_open_ = false, default_blanks_ = false;
  std::u32string status_text_ = U"1/200";
};

void ExpectShows(const Emulator& e, const std::vector<Cell>& want, int step) {
  int wrong = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      Cell got = e.At(r, c), w = want[static_cast<size_t>(r) * kCols + c];
      // A blank shows no boldness; the right half of a wide character is
      // drawn as its left half is.
      if (w.ch == U' ') got.style.bold = w.style.bold;
      if (w.ch == kWideTail && got.ch == kWideTail) continue;
      if (!(got == w) && ++wrong <= 3)
        ADD_FAILURE() << "step " << step << ": cell " << r << "," << c << " shows U+" << std::hex
                      << static_cast<unsigned>(got.ch) << std::dec << " " << got.style.fg << "/"
                      << got.style.bg << (got.style.bold ? " bold" : "")
                      << (got.style.reverse ? " reverse" : "") << ", wanted U+" << std::hex
                      << static_cast<unsigned>(w.ch) << std::dec << " " << w.style.fg << "/"
                      << w.style.bg << (w.style.bold ? " bold" : "")
                      << (w.style.reverse ? " reverse" : "");
    }
}

struct Description {
  const char* name;
  int colours;  // as the program uses them there: 16, 8 or 0
};

class WriterUnder : public testing::TestWithParam<Description> {};

// Hundreds of pictures one after another, each update checked cell by
// cell and for the cursor; a forgotten screen now and then, as after a
// resize.
TEST_P(WriterUnder, EveryPictureShowsExactly) {
  auto caps = TermCapsOf(GetParam().name, true, false);
  ASSERT_TRUE(caps) << GetParam().name;
  ScreenWriter writer(*caps);
  Emulator e;
  Pictures pictures(GetParam().colours, 7);
  std::vector<Cell> last;
  for (int step = 0; step < 400; ++step) {
    if (step % 97 == 50) writer.Forget();
    int row = pictures.Pick(kRows), col = pictures.Pick(kCols);
    e.Feed(writer.Update(pictures.cells(), kRows, kCols, row, col));
    ExpectShows(e, pictures.cells(), step);
    EXPECT_EQ(e.Cursor(), std::make_pair(row, col)) << "step " << step;
    if (HasFailure()) return;
    // The same picture again costs nothing.
    EXPECT_EQ(writer.Update(pictures.cells(), kRows, kCols, row, col), "") << "step " << step;
    last = pictures.cells();
    pictures.Step();
  }
  // Handed over: the default attributes, the picture kept.
  e.Feed(writer.HandOver());
  Cell home = e.At(0, 0);
  EXPECT_EQ(home.ch, last[0].ch);
  EXPECT_EQ(e.Cursor(), std::make_pair(0, 0));
  e.Feed("x");
  EXPECT_EQ(e.At(0, 0), (Cell{U'x', Style{}}));
}

INSTANTIATE_TEST_SUITE_P(Terminals, WriterUnder,
                         testing::Values(Description{"xterm-256color", 16},
                                         Description{"screen-256color-bce", 16},
                                         Description{"screen-256color", 16},
                                         Description{"linux", 8}, Description{"screen", 8},
                                         Description{"vt100", 0}),
                         [](const testing::TestParamInfo<Description>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

std::vector<Cell> Blank(Style s) {
  return std::vector<Cell>(kRows * kCols, Cell{U' ', s});
}

void Write(std::vector<Cell>& cells, int row, int col, const std::u32string& text, Style s) {
  for (size_t i = 0; i < text.size(); ++i)
    cells[static_cast<size_t>(row) * kCols + col + i] = Cell{text[i], s};
}

// The forms the writer picks where the shortest is plain to see, under
// xterm-256color.
TEST(ScreenWriter, ShortestForms) {
  auto caps = TermCapsOf("xterm-256color", true, false);
  ASSERT_TRUE(caps);
  const Style blue{15, 4, false, false}, bar{4, 7, false, false};
  ScreenWriter writer(*caps);
  std::vector<Cell> cells = Blank(blue);
  // A screen of one colour: one SGR sequence and a clear.
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 0, 0), "\x1b[0;97;44m\x1b[H\x1b[2J");
  // A word: a move, the word; colours kept from the last update.
  Write(cells, 3, 10, U"word", blue);
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 3, 14), "\x1b[4;11Hword");
  // One changed letter of it, the cursor where it was: back one, the letter.
  cells[3 * kCols + 13].ch = U'm';
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 3, 14), "\bm");
  // A row turned into the bar: erased in its colour first, its glyphs after.
  Write(cells, 3, 0, std::u32string(kCols, U' '), bar);
  Write(cells, 3, 10, U"worm", bar);
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 3, 14), "\r\x1b[34;47m\x1b[K\x1b[10Cworm");
  // Bright to dim and the background changed: both in one sequence.
  Write(cells, 4, 0, U"a", Style{7, 0, false, false});
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 4, 1), "\r\n\x1b[37;40ma");
  // Bold off takes a reset.
  Write(cells, 4, 1, U"b", Style{7, 0, true, false});
  Write(cells, 4, 2, U"c", Style{7, 0, false, false});
  EXPECT_EQ(writer.Update(cells, kRows, kCols, 4, 3), "\x1b[1mb\x1b[0;37;40mc");
}

// A list moved by a row goes out as a deleted and an inserted line, the
// last row (the status line) kept; without background-colour erase, in
// the default colours, so that the new row's blanks are written.
TEST(ScreenWriter, AListMovedByRowsIsScrolled) {
  for (const char* name : {"xterm-256color", "screen-256color"}) {
    SCOPED_TRACE(name);
    auto caps = TermCapsOf(name, true, false);
    ASSERT_TRUE(caps);
    const Style blue{15, 4, false, false}, status{0, 6, false, false};
    auto picture = [&](int top) {
      std::vector<Cell> cells = Blank(blue);
      for (int r = 0; r < kRows - 1; ++r)
        Write(cells, r, 0, U"entry " + std::u32string(1, U'A' + (top + r) % 26) + U" text", blue);
      Write(cells, kRows - 1, 0, std::u32string(kCols, U' '), status);
      Write(cells, kRows - 1, 1, U"Pos", status);
      return cells;
    };
    ScreenWriter writer(*caps);
    Emulator e;
    e.Feed(writer.Update(picture(0), kRows, kCols, 24, 79));
    // Up by one and by two rows, then down: the first line operation at
    // the top deletes or inserts as many lines.
    struct {
      int top;
      const char* at_top;
    } moves[] = {
        {1, "\x1b[H\x1b[M"}, {3, "\x1b[H\x1b[2M"}, {2, "\x1b[H\x1b[L"}, {0, "\x1b[H\x1b[2L"}};
    for (auto [top, at_top] : moves) {
      std::string bytes = writer.Update(picture(top), kRows, kCols, 24, 79);
      e.Feed(bytes);
      ExpectShows(e, picture(top), top);
      EXPECT_NE(bytes.find(at_top), std::string::npos) << top;
      // Drawn again, the list would take 400 bytes and more.
      EXPECT_LT(bytes.size(), caps->bce ? 120u : 300u) << top;
    }
  }
}

}  // namespace
}  // namespace xov::platform
