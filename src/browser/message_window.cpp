// The message windows, in the search window's colours.
#include "browser/message_window.h"

#include "browser/window.h"
#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

// Draws a fixed four-row box, waits for a key, then has the list beneath repaint what was covered.
// ShowAppendFailure puts the bell and its own heading in front of ShowNotice, and Draw also serves
// as the redraw callback during the wait.
constexpr int Left = 16, Width = 50, FirstRow = 10, LastRow = 13;
constexpr int Indent = 2;
constexpr std::string_view Heading = "Could not write to FILES.GET:";

void Line(int row, std::string_view text) {
  GoToXY(Left, row);
  WriteSp(Indent);
  // At most 50 - 4 = 46 characters stay, so the closing fill is at least 2 and the row exactly 50
  // cells wide.
  text = text.substr(0, Width - 2 * Indent);
  WriteStr(text);
  WriteSp(Width - Indent - static_cast<int>(text.size()));
}

void Draw(std::string_view heading, std::string_view text) {
  TextColor(MenuCol);
  TextBackground(MenuBack);
  Line(FirstRow, "");
  Line(FirstRow + 1, heading);
  Line(FirstRow + 2, text);
  Line(LastRow, "");
  DrawShadow(Left, FirstRow, Left + Width - 1, LastRow);
  ShowScr();
}

}  // namespace

void ShowAppendFailure(std::string_view reason, Backdrop* back) {
  Beep();
  ShowNotice(Heading, reason, back);
}

void ShowNotice(std::string_view heading, std::string_view text, Backdrop* back) {
  Draw(heading, text);
  WaitForClosingKey(back, [&] { Draw(heading, text); });
  TextBackground(Back);
  // Restore counts list rows from 0: 9 is the box's top row, 13 the shadow's.
  if (back && !Quit) back->Restore(FirstRow - 1, LastRow);
}

}  // namespace xov::browser
