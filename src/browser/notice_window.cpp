// The notice window, in the other windows' colours.
#include "browser/notice_window.h"

#include "browser/window.h"
#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {
// Paints a three-row box and returns at once, leaving the wait and the repainting to the caller.
// Screen rows count from 1, so the box takes 11 to 13 and its shadow 14, which is list row 13.
constexpr int Left = 23, Width = 36, FirstRow = NoticeFirstRow + 1, LastRow = NoticeLastRow;
}  // namespace

void DrawNotice(std::string_view text) {
  text = text.substr(0, Width);
  TextColor(MenuCol);
  TextBackground(MenuBack);
  for (int row = FirstRow; row <= LastRow; ++row) {
    GoToXY(Left, row);
    WriteSp(Width);
  }
  // An odd remainder goes right: 5 characters leave 31 cells, so the text starts at 23 + 15 = 38.
  GoToXY(Left + (Width - static_cast<int>(text.size())) / 2, FirstRow + 1);
  WriteStr(text);
  DrawShadow(Left, FirstRow, Left + Width - 1, LastRow);
  ShowScr();
}

}  // namespace xov::browser
