// The encoding switch and its window, in the other windows' colours.
#include "browser/encoding_window.h"

#include <string>

#include "browser/window.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

constexpr int Left = 23, Width = 36, FirstRow = 11, LastRow = 13;
constexpr std::string_view Label = "Text shown as ";

void Draw() {
  const std::string text = std::string(Label) + std::string(EncodingName(ViewEncoding()));
  TextColor(MenuCol);
  TextBackground(MenuBack);
  for (int row = FirstRow; row <= LastRow; ++row) {
    GoToXY(Left, row);
    WriteSp(Width);
  }
  GoToXY(Left + (Width - static_cast<int>(text.size())) / 2, FirstRow + 1);
  WriteStr(text);
  DrawShadow(Left, FirstRow, Left + Width - 1, LastRow);
  ShowScr();
}

}  // namespace

Encoding NextEncoding(Encoding enc) {
  switch (enc) {
    case Encoding::Cp437:
      return Encoding::Utf8;
    case Encoding::Utf8:
      return Encoding::Latin1;
    case Encoding::Latin1:
      break;
  }
  return Encoding::Cp437;
}

void SwitchEncoding(Backdrop& back) {
  KeyStroke k;
  do {
    SetViewEncoding(NextEncoding(ViewEncoding()));
    back.Refit();
    Draw();
    k = WaitForClosingKey(&back, Draw);
    TextBackground(Back);
  } while (!Quit && k == KeyStroke::Ext(AltE));
  if (!Quit) back.Restore(FirstRow - 1, LastRow);
}

}  // namespace xov::browser
