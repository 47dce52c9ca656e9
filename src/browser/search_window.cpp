// The search prompt's window, its edit rules, and the wrapping search.
#include "browser/search_window.h"

#include <array>
#include <string_view>

#include "browser/session.h"
#include "browser/window.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "tree/search.h"

namespace xov::browser {

using namespace console;

namespace {

constexpr int Left = 20, Right = 59, WinTop = 10;
constexpr int FieldCol = 30, FieldWidth = 28;
// One cell stays free so that the cursor after the text is in the field.
constexpr size_t MaxText = FieldWidth - 1;
constexpr int Width = Right - Left + 1;

class SearchPrompt {
 public:
  // The window with the text typed so far, the output position after it.
  void Draw() const {
    TextColor(MenuCol);
    TextBackground(MenuBack);
    GoToXY(Left, WinTop);
    WriteSp(Width);
    GoToXY(Left, WinTop + 1);
    WriteStr("  Search: ");
    GoToXY(FieldCol + FieldWidth, WinTop + 1);
    WriteSp(Right - (FieldCol + FieldWidth) + 1);
    GoToXY(Left, WinTop + 2);
    WriteSp(Width);
    DrawShadow(Left, WinTop, Right, WinTop + 2);
    TextBackground(InBack);
    TextColor(InCol);
    GoToXY(FieldCol, WinTop + 1);
    WriteSp(FieldWidth);
    GoToXY(FieldCol, WinTop + 1);
    WriteStr(Text());
  }

  // Shows the screen with the hardware cursor just after the text.
  static void Present() {
    ShowScr();
    CrtGotoXY(WhereX(), WhereY());
  }

  void Clear() {
    GoToXY(FieldCol, WinTop + 1);
    WriteSp(static_cast<int>(len_));
    GoToXY(FieldCol, WinTop + 1);
    len_ = 0;
  }

  void Add(uint8_t ch) {
    if (len_ == MaxText) {
      Beep();
      return;
    }
    WriteChr(ch);
    text_[len_++] = static_cast<char>(ch);
  }

  void Erase() {
    if (len_ == 0) {
      Beep();
      return;
    }
    Addr -= 2;
    WriteChr(' ');
    Addr -= 2;
    --len_;
  }

  std::string_view Text() const { return {text_.data(), len_}; }

 private:
  std::array<char, MaxText> text_{};
  size_t len_ = 0;
};

}  // namespace

bool AskSearch(Backdrop& back) {
  SearchPrompt prompt;
  prompt.Draw();
  WindowKey k;
  do {
    SearchPrompt::Present();
    k = ReadWindowKey(back, [&] {
      prompt.Draw();
      SearchPrompt::Present();
    });
    if (k.ch == 0) {
      if (k.scan == Home) prompt.Clear();
    } else if (k.ch >= 32) {
      prompt.Add(k.ch);
    } else if (k.ch == BackS) {
      prompt.Erase();
    }
  } while (k.ch != Enter && k.ch != Esc);
  bool confirmed = k.ch == Enter;
  if (confirmed) SStr.assign(prompt.Text());
  TextBackground(Back);
  HideCursor();
  back.Restore(WinTop - 1, WinTop + 2);
  return confirmed;
}

int64_t SearchNext(std::span<const tree::ItemP> items, int64_t cur) {
  return tree::NextMatch(items, cur, SStr);
}

}  // namespace xov::browser
