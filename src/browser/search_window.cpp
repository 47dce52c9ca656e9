// The search prompt's window, its edit rules, and the wrapping search.
#include "browser/search_window.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/session.h"
#include "browser/typed_text.h"
#include "browser/window.h"
#include "console/colours.h"
#include "console/encoding.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text_cells.h"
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
// The limit counts characters, which in UTF-8 take several bytes.
constexpr size_t MaxText = FieldWidth - 1;

// The cell a typed character shows in: its code page byte in code page
// 437, else the character itself when it takes one column (a wide one or
// a mark shows as '?', so that the field keeps a cell per character).
Cell CellOf(const KeyStroke& k) {
  Cell cell;
  if (ViewEncoding() == Encoding::Cp437 || k.text == 0) {
    cell.chr = k.ch;
    return cell;
  }
  const Placed placed = PlaceCodePoint(k.text);
  if (placed.cols == 1) return placed.cell;
  cell.chr = '?';
  return cell;
}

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
    for (const Typed& t : typed_) WriteCells(&t.cell, 1);
  }

  // Shows the screen with the hardware cursor just after the text.
  static void Present() {
    ShowScr();
    CrtGotoXY(WhereX(), WhereY());
  }

  void Clear() {
    GoToXY(field_col_, WinTop + 1);
    WriteSp(static_cast<int>(typed_.size()));
    GoToXY(field_col_, WinTop + 1);
    typed_.clear();
    text_.clear();
  }

  // A typed character; the bell when the field is full or the index's
  // encoding has no such character.
  void Add(const KeyStroke& k) {
    if (typed_.size() == MaxText || !Take(k)) Beep();
  }

  // Adds a character when there is room and the encoding has it, without a
  // word otherwise; whether it was added.
  bool Take(const KeyStroke& k) {
    if (typed_.size() == MaxText) return true;
    const std::string bytes = TypedBytes(k, ViewEncoding());
    if (bytes.empty()) return false;
    typed_.push_back({bytes.size(), CellOf(k)});
    text_ += bytes;
    WriteCells(&typed_.back().cell, 1);
    return true;
  }

  void Erase() {
    if (typed_.empty()) {
      Beep();
      return;
    }
    Addr -= 2;
    WriteChr(' ');
    Addr -= 2;
    text_.resize(text_.size() - typed_.back().bytes);
    typed_.pop_back();
  }

  std::string_view Text() const { return text_; }

 private:
  // A typed character: its bytes at the end of text_, its cell in the field.
  struct Typed {
    size_t bytes;
    Cell cell;
  };
  std::string_view label_;
  int field_col_;
  std::string text_;  // in the index's encoding
  std::vector<Typed> typed_;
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
      prompt.Take(k);
    } else if (k.ch == Enter || k.ch == Esc) {
      break;
    } else if (k.text != 0 || k.ch >= 32) {
      prompt.Add(k);
    } else if (k.ch == 0) {
      if (k.scan == Home) prompt.Clear();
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

int64_t SearchNext(const EntryList& items, int64_t cur) {
  const bool utf8 = ViewEncoding() == Encoding::Utf8;
  const tree::DirO* dir = items.Owner();
  if (dir == nullptr) return tree::NextMatch(items.Vector(), cur, SStr, utf8);
  if (!SStr.empty()) return tree::NextMatch(*dir, cur, SStr, utf8);
  // The empty string matches an entry whose name or description is empty.
  int64_t at = cur;
  do {
    at = at + 1 == items.Size() ? 0 : at + 1;
  } while (at != cur && !items[at]->Matches(SStr));
  return at;
}

}  // namespace xov::browser
