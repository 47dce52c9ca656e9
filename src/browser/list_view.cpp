// The list view's state, drawing rules, key table and key loop, for a
// directory or for the entries a whole-tree search found.
#include "browser/list_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "browser/encoding_window.h"
#include "browser/help_window.h"
#include "browser/marks.h"
#include "browser/message_window.h"
#include "browser/notice_window.h"
#include "browser/pick_list_window.h"
#include "browser/picks.h"
#include "browser/search_window.h"
#include "browser/text_end.h"
#include "browser/typed_text.h"
#include "browser/window.h"
#include "console/colours.h"
#include "console/encoding.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/screen.h"
#include "tree/find.h"
#include "tree/fold.h"
#include "tree/upper.h"

namespace xov::browser {

using namespace console;

using tree::Upper;

namespace {

// The directory at the top of `dir`'s tree, which a whole-tree search covers.
const tree::DirO& TopOf(const tree::DirO& dir) {
  const tree::DirO* d = &dir;
  while (d->Mum() != nullptr) d = d->Mum();
  return *d;
}

}  // namespace

// An empty directory must be turned away here, because the view draws its bar on entry 0 without
// checking that one exists.
void RunListView(tree::DirO& dir) {
  if (dir.DirNr() == 0 && dir.FileNr() == 0) {
    Beep();
    return;
  }
  ListViewO view(dir);
  view.Run();
}

Backdrop* InnermostView() {
  return Browser.Innermost;
}

// Outer takes the old innermost view before the body replaces it. Views nest on the call stack, so
// each destructor hands the place back in reverse order.
ListViewO::ListViewO(tree::DirO& dir) : Dir(&dir), Root(TopOf(dir)), Outer(Browser.Innermost) {
  Browser.Innermost = this;
}

ListViewO::ListViewO(tree::DirO& dir, const tree::FileO* start) : ListViewO(dir) {
  Start = start;
}

ListViewO::ListViewO(const tree::DirO& root, std::vector<tree::ItemP> found)
    : Dir(nullptr), Root(root), Outer(Browser.Innermost), Found(std::move(found)), Items(Found) {
  Browser.Innermost = this;
}

ListViewO::~ListViewO() {
  Browser.Innermost = Outer;
}

void ListViewO::Run() {
  BuildList();
  if (Start != nullptr) {
    ShownCur = Items.Find(Start);
    if (ShownCur == Count) ShownCur = 0;
  }
  Leave = false;
  Top = ShownTop;
  Cur = ShownCur;
  ShowAfresh();
  if (!Browser.Notice.heading.empty()) {
    ShowNotice(Browser.Notice.heading, Browser.Notice.text, this);
    Browser.Notice = {};
  }
  for (;;) {
    ShowScr();
    ActOnKey();
    if (Quit) break;
    MoveStep();
    // The root has nowhere to go back to; found entries go back to the
    // view the search was started from.
    if (Leave && (Dir == nullptr || Dir->Mum() != nullptr || Start != nullptr)) break;
  }
  FreeList();
}

void ListViewO::BuildList() {
  if (Dir != nullptr) FillItems();
  Count = Items.Size();
  ShownTop = 0;
  ShownCur = 0;
}

void ListViewO::FillItems() {
  Shown = Browser.Order;
  if (Shown == tree::EntryOrder::Index) {
    // Walked in the tree's own lists as the view goes: a directory of
    // millions of files opens without a list of them all.
    Items = EntryList(*Dir);
    return;
  }
  // Each directory is sorted once in each order; a later visit shows that.
  auto [at, fresh] = Browser.Sorted.try_emplace({Dir, Shown});
  if (fresh) at->second = tree::EntriesInOrder(*Dir, Shown, tree::LocalToday());
  Items = EntryList(at->second);
}

void ListViewO::FollowOrder() {
  if (Dir == nullptr || Shown == Browser.Order) return;
  const tree::ItemP on_bar = Items[Cur];
  const int64_t bar_row = Cur - Top;
  FillItems();
  Cur = Items.Find(on_bar);
  // The bar's entry stays on its row where the list allows.
  Top = std::max<int64_t>(0, Cur - bar_row);
}

void ListViewO::NextOrder() {
  // The entries a search of the whole tree found keep the index's order.
  if (Dir == nullptr) {
    Beep();
    return;
  }
  // As the encoding's window: the next key closes the notice and does
  // nothing else, but Alt-O or F6 again, which goes on to the next order.
  KeyStroke k;
  do {
    Browser.Order = tree::NextOrder(Browser.Order, Browser.DatesOffered);
    ShowAfresh();
    const std::string text = "Order: " + std::string(tree::OrderName(Browser.Order));
    auto draw = [&] { DrawNotice(text); };
    draw();
    k = WaitForClosingKey(this, draw);
  } while (!Quit && (k == KeyStroke::Ext(AltO) || k == KeyStroke::Ext(F6)));
  TextBackground(Back);
  if (!Quit) Restore(NoticeFirstRow, NoticeLastRow);
}

void ListViewO::PickList() {
  const tree::FileO* f = ShowPickList(Root, *this);
  if (Quit || f == nullptr) return;
  if (Dir == f->Dir()) {
    Cur = Items.Find(f);
    return;
  }
  {
    ListViewO there(*f->Dir(), f);
    there.Run();
  }
  if (!Quit) ShowAfresh();
}

void ListViewO::FreeList() {
  Items.Clear();
}

// One screen row is kept out of the list, so 25 rows give 24. The minimum of 1 keeps the bar a row
// on the smallest screen.
int ListViewO::ListRows() const {
  return std::max(1, ScrRows() - 1);
}

void ListViewO::DrawRows(int first, int last) {
  last = std::min(last, ListRows() - 1);
  for (int i = first; i <= last; ++i) {
    int64_t at = Top + i;
    if (at < Count) {
      ShowEntry(at, i, false);
    } else {
      GoToXY(1, i + 1);
      WriteSp(ScrCols());
    }
  }
  ShownTop = Top;
}

void ListViewO::HideBar() {
  ShowEntry(ShownCur, static_cast<int>(ShownCur - ShownTop), false);
}

void ListViewO::ShowBar() {
  ShowEntry(Cur, static_cast<int>(Cur - ShownTop), true);
  ShownCur = Cur;
}

void ListViewO::ShowEntry(int64_t at, int row, bool highlighted) {
  const tree::ItemP e = Items[at];
  e->Show(row, highlighted);
  // Found entries on a wide screen: each row ends with its entry's
  // directory, dimmed, so that equal names in different places differ.
  if (Dir != nullptr || ScrCols() < WideCols) return;
  const int64_t room = ScrCols() - NarrowCols - 1;
  const std::string path = e->Mum()->FName();
  const std::string_view where = path.empty() ? std::string_view("/") : std::string_view(path);
  // A blank before it parts it from a description that reaches so far.
  GoToXY(ScrCols() - static_cast<int>(std::min(room, TextColumns(where))), row + 1);
  TextColor(DarkGray);
  if (highlighted) TextBackground(HiBack);
  WriteSp(1);
  WriteTextEnd(where, room);
  TextBackground(Back);
  GoToXY(1, row + 2);
}

// With 24 rows, Top 0 and Cur 30, Top becomes 7. If the screen then grows to 40 rows over 40
// entries, Top drops to 0. The second step can't push the bar off, as Cur is at most Count - 1.
void ListViewO::FitTop() {
  int64_t rows = ListRows();
  if (Cur > Top + rows - 1) Top = Cur - (rows - 1);
  Top = std::min(Top, std::max<int64_t>(0, Count - rows));
}

void ListViewO::ShowAfresh() {
  // Another level may have changed the order meanwhile.
  FollowOrder();
  ShownCur = Cur;
  FitTop();
  Status.SetPos(ShownCur + 1, Count);
  ShowDir(ShownCur);
  DrawRows(0, ListRows() - 1);
  ShowBar();
}

void ListViewO::ShowDir(int64_t at) {
  const tree::DirO* shown = Dir != nullptr ? Dir : Items[at]->Mum();
  Status.SetDir(shown->FName());
}

void ListViewO::Restore(int first, int last) {
  DrawRows(first, last);
  ShowBar();
}

void ListViewO::Refit() {
  // The parked cursor goes to the new bottom row, off the list; a window
  // that shows the cursor places it again when it redraws itself.
  HideCursor();
  FitTop();
  Status.Redraw();
  DrawRows(0, ListRows() - 1);
  ShowBar();
}

// What each key does in the list; an ordinary key bound to nothing starts
// a letter jump, an extended one does nothing.
struct ListViewO::Binding {
  KeyStroke key;
  void (ListViewO::*act)();
};

const ListViewO::Binding ListViewO::Bindings[] = {
    {KeyStroke::Chr(BackS), &ListViewO::LeaveLevel},
    {KeyStroke::Chr(Esc), &ListViewO::QuitAll},
    {KeyStroke::Chr(Enter), &ListViewO::EnterAction},
    {KeyStroke::Chr('?'), &ListViewO::Help},
    {KeyStroke::Ext(Up), &ListViewO::LineUp},
    {KeyStroke::Ext(Down), &ListViewO::LineDown},
    {KeyStroke::Ext(PgUp), &ListViewO::PageUp},
    {KeyStroke::Ext(PgDn), &ListViewO::PageDown},
    {KeyStroke::Ext(Home), &ListViewO::First},
    {KeyStroke::Ext(EndK), &ListViewO::Last},
    {KeyStroke::Ext(Right), &ListViewO::OpenDir},
    {KeyStroke::Ext(Left), &ListViewO::LeaveLevel},
    {KeyStroke::Ext(AltS), &ListViewO::Search},
    {KeyStroke::Ext(AltF), &ListViewO::Search},
    {KeyStroke::Ext(AltA), &ListViewO::SearchAgain},
    {KeyStroke::Ext(AltG), &ListViewO::FindEverywhere},
    {KeyStroke::Ext(AltH), &ListViewO::Help},
    {KeyStroke::Ext(AltE), &ListViewO::SwitchEncoding},
    {KeyStroke::Ext(F1), &ListViewO::Help},
    // Function keys for terminals that send no Alt keys.
    {KeyStroke::Ext(F3), &ListViewO::Search},
    {KeyStroke::Ext(F4), &ListViewO::FindEverywhere},
    {KeyStroke::Ext(F5), &ListViewO::SearchAgain},
    {KeyStroke::Ext(F10), &ListViewO::QuitAll},
    {KeyStroke::Ext(Ins), &ListViewO::TogglePick},
    {KeyStroke::Ext(AltO), &ListViewO::NextOrder},
    {KeyStroke::Ext(AltP), &ListViewO::PickList},
    {KeyStroke::Ext(F9), &ListViewO::PickList},
    {KeyStroke::Ext(F6), &ListViewO::NextOrder},
    {KeyStroke::Ext(Del), &ListViewO::UnpickHere},
    {KeyStroke::Ext(ResizeScan), &ListViewO::Refit},
    {KeyStroke::Ext(QuitScan), &ListViewO::QuitAll},
    {KeyStroke::Ext(PasteBeginScan), &ListViewO::IgnorePaste},
};

void ListViewO::ActOnKey() {
  KeyStroke k = ReadKeyStroke();
  if (IsMouse(k)) {
    Mouse(k);
    return;
  }
  k.ch = Upper(k.ch);
  for (const Binding& b : Bindings) {
    if (b.key == k) {
      (this->*b.act)();
      return;
    }
  }
  if (k.ch != 0 || k.text != 0) LetterJump(k);
}

// One row less than the list shows, so a page move keeps one entry in sight: 23 for 24 rows.
int64_t ListViewO::Page() const {
  return ListRows() - 1;
}

void ListViewO::LineUp() {
  Cur = ShownCur - 1;
}
void ListViewO::LineDown() {
  Cur = ShownCur + 1;
}
void ListViewO::PageUp() {
  Cur = ShownCur - Page();
}
void ListViewO::PageDown() {
  Cur = ShownCur + Page();
}
void ListViewO::First() {
  Cur = 0;
}
void ListViewO::Last() {
  Cur = Count - 1;
}
void ListViewO::LeaveLevel() {
  Leave = true;
}
void ListViewO::QuitAll() {
  Quit = true;
}
void ListViewO::Help() {
  ShowHelp(*this);
}
void ListViewO::SwitchEncoding() {
  browser::SwitchEncoding(*this);
}
void ListViewO::IgnorePaste() {
  SkipPaste(this, [] {});
}
void ListViewO::Search() {
  if (AskSearch(*this)) Cur = SearchNext(Items, Cur);
}
void ListViewO::SearchAgain() {
  Cur = SearchNext(Items, Cur);
}

void ListViewO::OpenDir() {
  if (IsDir(ShownCur)) EnterAction();
}

bool ListViewO::IsDir(int64_t at) const {
  return Items[at]->IsDir();
}

void ListViewO::FindEverywhere() {
  std::optional<std::string> text = AskFindAll(*this);
  if (!text) return;
  std::vector<tree::ItemP> found = tree::FindAll(Root, *text, ViewEncoding() == Encoding::Utf8);
  if (found.empty()) {
    Beep();
    return;
  }
  {
    ListViewO results(Root, std::move(found));
    results.Run();
  }
  if (!Quit) ShowAfresh();
}

void ListViewO::EnterAction() {
  Items[ShownCur]->Select();
  // A quit while a window of the pick was open ends the run undrawn.
  if (Quit) return;
  if (IsDir(ShownCur)) {
    ShowAfresh();
  } else if (ShownCur == Count - 1) {
    ShowBar();
  } else {
    Cur = ShownCur + 1;
  }
}

void ListViewO::Mouse(KeyStroke k) {
  if (k.scan == WheelUpScan || k.scan == WheelDownScan) {
    Cur = ShownCur + (k.scan == WheelUpScan ? -WheelStep : WheelStep);
    return;
  }
  // A click on a row that holds an entry; the status line and the empty
  // rows below the list hold none.
  if (k.row < 1 || k.row > ListRows()) return;
  const int64_t at = ShownTop + k.row - 1;
  if (at >= Count) return;
  Cur = at;
  if (k.scan != DoubleClickScan) return;
  MoveStep();
  EnterAction();
}

tree::FileO* ListViewO::PickedFileHere() {
  if (IsDir(ShownCur)) return nullptr;
  auto* f = static_cast<tree::FileO*>(Items[ShownCur]);
  return IsMarked(*f) ? f : nullptr;
}

bool ListViewO::UnpickFile(const tree::FileO& f) {
  return UnpickPath(Root, PickPath(f), &f, this);
}

void ListViewO::TogglePick() {
  if (IsDir(ShownCur)) {
    Beep();
    return;
  }
  tree::FileO* f = PickedFileHere();
  if (f == nullptr) {
    EnterAction();
    return;
  }
  if (!UnpickFile(*f) || Quit) return;
  // On to the next entry, as after a pick; the row loses its mark as the
  // bar leaves it.
  if (ShownCur == Count - 1)
    ShowBar();
  else
    Cur = ShownCur + 1;
}

void ListViewO::UnpickHere() {
  tree::FileO* f = PickedFileHere();
  if (f == nullptr) {
    Beep();
    return;
  }
  if (UnpickFile(*f) && !Quit) ShowBar();
}

void ListViewO::LetterJump(const KeyStroke& k) {
  // An ASCII key (a control too) is the byte it is, in any encoding; beyond
  // ASCII, the character in the index's encoding. In UTF-8 the first
  // character of a name counts, its case folded.
  const Encoding view = ViewEncoding();
  const bool ascii = k.text == 0 && k.ch < 0x80;
  const std::string typed = ascii ? std::string(1, static_cast<char>(k.ch)) : TypedBytes(k, view);
  if (typed.empty()) {
    Beep();
    return;
  }
  const bool folded = !ascii && view == Encoding::Utf8;
  const char32_t want = folded ? tree::FirstFolded(typed) : Upper(static_cast<uint8_t>(typed[0]));
  int64_t at = Cur;
  for (;;) {
    at = at + 1 == Count ? 0 : at + 1;
    std::string_view name = Items[at]->Name();
    if (!name.empty() &&
        (folded ? tree::FirstFolded(name) : Upper(static_cast<uint8_t>(name.front()))) == want)
      break;
    if (at == ShownCur) break;
  }
  Cur = at;
}

// Scrolls no further than needed: with 24 rows from entry 0, moving to entry 24 makes Top 1.
void ListViewO::MoveStep() {
  if (Cur == ShownCur) return;
  Cur = std::clamp<int64_t>(Cur, 0, Count - 1);
  const int64_t rows = ListRows();
  if (Cur < ShownTop) Top = Cur;
  if (Cur > ShownTop + rows - 1) Top = Cur - (rows - 1);
  // Tested again because clamping can undo the move, as with Down on the last entry; then nothing
  // is redrawn.
  if (Cur != ShownCur) {
    HideBar();
    Status.SetPos(Cur + 1, Count);
    if (Dir == nullptr) ShowDir(Cur);
  }
  if (Top != ShownTop) DrawRows(0, static_cast<int>(rows) - 1);
  if (Cur != ShownCur) ShowBar();
}

}  // namespace xov::browser
