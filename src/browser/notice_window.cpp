// The notice window, in the search window's colours and place.
#include "browser/notice_window.h"

#include "browser/window.h"
#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

void DrawNotice(std::string_view text) {
  constexpr int Left = 20, Width = 40, Top = NoticeFirstRow + 1;
  text = text.substr(0, Width - 4);
  const int before = (Width - static_cast<int>(text.size())) / 2;
  TextColor(MenuCol);
  TextBackground(MenuBack);
  GoToXY(Left, Top);
  WriteSp(Width);
  GoToXY(Left, Top + 1);
  WriteSp(before);
  WriteStr(text);
  WriteSp(Width - before - static_cast<int>(text.size()));
  GoToXY(Left, Top + 2);
  WriteSp(Width);
  DrawShadow(Left, Top, Left + Width - 1, Top + 2);
  TextBackground(Back);
}

}  // namespace xov::browser
