// The help text and its window.
#include "browser/help_window.h"

#include <array>
#include <string_view>

#include "browser/window.h"
#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

constexpr int Left = 10, FirstRow = 3, Width = 60;

// One line per window row; each is written as 60 cells, so a short or
// empty line still covers its whole row of the window.
constexpr std::array<std::string_view, 20> Lines = {
    "",
    "                         Xov HELP:                          ",
    "",
    "  Use the arrow keys to select an item from the list. Gray  ",
    "  lines are files, while the white ones are directories.    ",
    "  Just to the right of the file names is noted the size of  ",
    "  the file in kilo-bytes. To the right of the directory     ",
    "  names is noted the number of directories and the number   ",
    "  of files in that directory.                               ",
    "",
    "  If you select a directory, the items in that directory    ",
    "  will be shown. If you select a file, its name and         ",
    "  description will be written to FILES.GET                  ",
    "  Alt-S F3 : Search          Back Left : Exit directory     ",
    "  Alt-A F5 : Search again    Right     : Enter directory    ",
    "  Alt-G F4 : Search all dirs Esc F10   : Quit               ",
    "  Alt-H F1 : Help            Ins       : Pick or unpick     ",
    "  Alt-P F9 : Pick list       Del       : Unpick             ",
    "  Alt-O F6 : Sort order      \xFB         : In FILES.GET       ",
    "  Alt-E    : Text as UTF-8, Latin-1 or code page 437        ",
};
// The height follows the text: 20 lines from row 3 end at row 22, so a line added to the table
// moves this too.
constexpr int LastRow = FirstRow + static_cast<int>(Lines.size()) - 1;

// Checked at compile time, because a line over 60 bytes would give Draw a negative count of blanks
// to write. Bytes stand for cells here: the \xFB mark is one byte and one cell.
consteval bool LinesFit() {
  for (std::string_view line : Lines)
    if (line.size() > Width) return false;
  return true;
}
static_assert(LinesFit());

void Draw() {
  TextColor(MenuCol);
  TextBackground(MenuBack);
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    GoToXY(Left, FirstRow + i);
    WriteStr(Lines[i]);
    // An empty line gets 60 blanks and a full one none, so no list text shows through the window.
    WriteSp(Width - static_cast<int>(Lines[i].size()));
  }
  DrawShadow(Left, FirstRow, Left + Width - 1, LastRow);
  ShowScr();
}

}  // namespace

void ShowHelp(Backdrop& back) {
  Draw();
  WaitForClosingKey(&back, Draw);
  // Restore draws normal rows on whatever background is current, so the window's must be gone
  // first.
  TextBackground(Back);
  // Restore counts rows from 0 and this window from 1: FirstRow - 1 is 2, the window's top row,
  // while LastRow, 22, is screen row 23, one below the text. After a quit nothing is redrawn.
  if (!Quit) back.Restore(FirstRow - 1, LastRow);
}

}  // namespace xov::browser
