// The search prompt's window, its edit rules, and the wrapping search.
#include "browser/search_window.h"

#include <array>
#include <optional>
#include <string>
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

// The window starts at column 20 of row 10; the field follows the label and
// two cells of the window follow the field, so a longer label widens the
// window to the right.
constexpr int Left = 20, WinTop = 10;
constexpr int FieldWidth = 28, RightEnd = 2;
// One cell stays free so that the cursor after the text is in the field.
constexpr size_t MaxText = FieldWidth - 1;

class SearchPrompt {
 public:
  explicit SearchPrompt(std::string_view label)
      : label_(label), field_col_(Left + static_cast<int>(label.size())) {}

  // The window with the text typed so far, the output position after it.
  void Draw() const {
    const int right = field_col_ + FieldWidth + RightEnd - 1;
    const int width = right - Left + 1;
    TextColor(MenuCol);
    TextBackground(MenuBack);
    GoToXY(Left, WinTop);
    WriteSp(width);
    GoToXY(Left, WinTop + 1);
    WriteStr(label_);
    GoToXY(field_col_ + FieldWidth, WinTop + 1);
    WriteSp(RightEnd);
    GoToXY(Left, WinTop + 2);
    WriteSp(width);
    DrawShadow(Left, WinTop, right, WinTop + 2);
    TextBackground(InBack);
    TextColor(InCol);
    GoToXY(field_col_, WinTop + 1);
    WriteSp(FieldWidth);
    GoToXY(field_col_, WinTop + 1);
    WriteStr(Text());
  }

  // Shows the screen with the hardware cursor just after the text.
  static void Present() {
    ShowScr();
    CrtGotoXY(WhereX(), WhereY());
  }

  void Clear() {
    GoToXY(field_col_, WinTop + 1);
    WriteSp(static_cast<int>(len_));
    GoToXY(field_col_, WinTop + 1);
    len_ = 0;
  }

  void Add(uint8_t ch) {
    if (len_ == MaxText) {
      Beep();
      return;
    }
    Take(ch);
  }

  // Adds a character when there is room, without a word when there is none.
  void Take(uint8_t ch) {
    if (len_ == MaxText) return;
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
  std::string_view label_;
  int field_col_;
  std::array<char, MaxText> text_{};
  size_t len_ = 0;
};

// The prompt's loop: the typed text on Enter, nothing on Esc or when the
// run ends.
std::optional<std::string> AskText(Backdrop& back, std::string_view label) {
  SearchPrompt prompt(label);
  prompt.Draw();
  auto redraw = [&] {
    prompt.Draw();
    SearchPrompt::Present();
  };
  bool pasting = false;
  KeyStroke k;
  for (;;) {
    SearchPrompt::Present();
    k = ReadWindowKey(&back, redraw);
    if (Quit) break;
    if (k == KeyStroke::Ext(PasteBeginScan) || k == KeyStroke::Ext(PasteEndScan)) {
      pasting = k.scan == PasteBeginScan;
    } else if (pasting) {
      // Pasted text counts as typed characters; its line ends and
      // other controls are dropped, and so is what does not fit.
      if (k.ch >= 32) prompt.Take(k.ch);
    } else if (k.ch == Enter || k.ch == Esc) {
      break;
    } else if (k.ch == 0) {
      if (k.scan == Home) prompt.Clear();
    } else if (k.ch >= 32) {
      prompt.Add(k.ch);
    } else if (k.ch == BackS) {
      prompt.Erase();
    }
  }
  TextBackground(Back);
  HideCursor();
  if (Quit) return std::nullopt;
  back.Restore(WinTop - 1, WinTop + 2);
  if (k.ch != Enter) return std::nullopt;
  return std::string(prompt.Text());
}

}  // namespace

bool AskSearch(Backdrop& back) {
  std::optional<std::string> text = AskText(back, "  Search: ");
  if (text) SStr = std::move(*text);
  return text.has_value();
}

std::optional<std::string> AskFindAll(Backdrop& back) {
  return AskText(back, "  Find all: ");
}

int64_t SearchNext(std::span<const tree::ItemP> items, int64_t cur) {
  return tree::NextMatch(items, cur, SStr);
}

}  // namespace xov::browser
