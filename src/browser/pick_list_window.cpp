// The pick list's window, its rows and keys.
#include "browser/pick_list_window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "browser/picks.h"
#include "browser/text_end.h"
#include "browser/window.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

// Shows the picks as a scrolling list over the full screen width and handles keys until one closes
// it. Load pairs each path with its file once, when the window is built; an unpick then edits
// picks_ in place, and Draw rebuilds the title and rows from it. Moving the bar changes cur_
// alone, and Draw brings top_ into line with it.
struct Pick {
  std::string path;
  const tree::FileO* file;  // null: the path names no entry of this tree
};

constexpr int SizeWidth = 10;  // the size column, right-aligned before the last two cells

// A pick's size in bytes; a size below zero counts as none.
uint64_t Bytes(const tree::FileO& f) {
  // Raising a negative size to 0 before the cast keeps it from wrapping to a huge number in the
  // total.
  return static_cast<uint64_t>(std::max<int64_t>(0, f.Size()));
}

class PickList {
 public:
  PickList(const tree::DirO& root, Backdrop& back) : root_(root), back_(back) { Load(); }

  // Runs the window; see ShowPickList.
  const tree::FileO* Run() {
    Draw();
    for (;;) {
      const KeyStroke k = ReadWindowKey(&back_, [this] { Draw(); });
      // Quitting skips Close, so the list beneath is not repainted on the way out.
      if (Quit) return nullptr;
      if (k == KeyStroke::Chr(Esc) || k == KeyStroke::Ext(AltP) || k == KeyStroke::Ext(F9)) break;
      if (k == KeyStroke::Chr(Enter)) {
        if (!picks_.empty() && picks_[static_cast<size_t>(cur_)].file != nullptr)
          return Close(picks_[static_cast<size_t>(cur_)].file);
        Beep();
        continue;
      }
      if (k == KeyStroke::Ext(Del)) {
        Unpick();
        // A failed unpick shows a window that waits for a key, so Quit may be set by now.
        if (Quit) return nullptr;
      } else if (k == KeyStroke::Ext(PasteBeginScan)) {
        SkipPaste(&back_, [this] { Draw(); });
        if (Quit) return nullptr;
      } else {
        Move(k);
      }
      Draw();
    }
    return Close(nullptr);
  }

 private:
  // 25 screen rows give 24 here and 22 for picks, between the title and the key line. The minimum
  // of 3 keeps Body at 1 or more.
  int Rows() const { return std::max(3, ScrRows() - 1); }  // the list area's
  int Body() const { return Rows() - 2; }                  // rows of picks

  void Load() {
    picks_.clear();
    std::vector<std::string> paths = CurrentPicks(&back_);
    // files matches paths index by index, and must be looked up before the loop below moves the
    // strings out.
    const std::vector<const tree::FileO*> files = FilesOfPicks(root_, paths);
    for (size_t i = 0; i < paths.size(); ++i) picks_.push_back({std::move(paths[i]), files[i]});
  }

  void Move(KeyStroke k) {
    const int64_t last = static_cast<int64_t>(picks_.size()) - 1;
    if (k == KeyStroke::Ext(Up)) cur_ -= 1;
    if (k == KeyStroke::Ext(Down)) cur_ += 1;
    // A page is one row short of the body, so one pick stays in view: 22 rows move the bar by 21.
    if (k == KeyStroke::Ext(PgUp)) cur_ -= Body() - 1;
    if (k == KeyStroke::Ext(PgDn)) cur_ += Body() - 1;
    if (k == KeyStroke::Ext(Home)) cur_ = 0;
    if (k == KeyStroke::Ext(EndK)) cur_ = last;
    // With no picks last is -1; the inner max keeps the upper bound at 0, so cur_ stays valid as a
    // position.
    cur_ = std::clamp<int64_t>(cur_, 0, std::max<int64_t>(0, last));
  }

  void Unpick() {
    if (picks_.empty()) {
      Beep();
      return;
    }
    const Pick& p = picks_[static_cast<size_t>(cur_)];
    // On failure the row stays, since the pick is still in the file.
    if (!UnpickPath(root_, p.path, p.file, &back_)) return;
    picks_.erase(picks_.begin() + cur_);
    // The bar keeps its index and so lands on the next pick; after removing the last of five, 4
    // becomes 3.
    cur_ = std::min<int64_t>(cur_, std::max<int64_t>(0, static_cast<int64_t>(picks_.size()) - 1));
  }

  // The title: the number of picks and their total size.
  std::string Title() const {
    uint64_t bytes = 0;
    size_t unknown = 0;
    for (const Pick& p : picks_) {
      // A pick without a file adds nothing to the sum and is counted apart, so the title can say
      // the total is incomplete.
      if (p.file == nullptr)
        ++unknown;
      else
        bytes += Bytes(*p.file);
    }
    return PickListTitle(picks_.size(), bytes, unknown);
  }

  void Line(int row, std::string_view text, uint8_t col, uint8_t back) const {
    TextColor(col);
    TextBackground(back);
    GoToXY(1, row);
    WriteStr(text.substr(0, ScrCols()));
    WriteSp(ScrCols() - static_cast<int>(std::min<size_t>(text.size(), ScrCols())));
  }

  // One pick's row: its path (its end when too long), its size at the right.
  void PickRow(int row, const Pick& p, bool bar) const {
    const std::string size = p.file ? SizeText(Bytes(*p.file)) : std::string("unknown");
    // On 80 columns this is 68: the path has columns 3 to 68, and sizes end at 78.
    const int64_t path_end = ScrCols() - 2 - SizeWidth;  // the last column for the path
    TextColor(bar ? FileHiCol : MenuCol);
    TextBackground(bar ? HiBack : MenuBack);
    GoToXY(1, row);
    WriteSp(2);
    WriteTextEnd(p.path, path_end - 2);
    // Measured from where the path really ended, as it may be short. "1.5 KB" starts at 68 + 10 -
    // 6 + 1 = 73.
    WriteSp(static_cast<int>(path_end + SizeWidth - static_cast<int64_t>(size.size())) + 1 -
            WhereX());
    WriteStr(size);
    WriteSp(ScrCols() + 1 - WhereX());
  }

  void Draw() {
    const int64_t body = Body();
    if (cur_ < top_) top_ = cur_;
    // With 22 rows and the bar on 30, top_ becomes 9, which puts the bar on the bottom row.
    if (cur_ > top_ + body - 1) top_ = cur_ - (body - 1);
    // After an unpick or a change of height this pulls the list down, so no row stays blank while
    // picks are hidden above.
    top_ = std::clamp<int64_t>(top_, 0,
                               std::max<int64_t>(0, static_cast<int64_t>(picks_.size()) - body));
    const std::string title = Title();
    const int pad = std::max(0, (ScrCols() - static_cast<int>(title.size())) / 2);
    Line(1, std::string(static_cast<size_t>(pad), ' ') + title, MenuCol, MenuBack);
    for (int i = 0; i < body; ++i) {
      const int64_t at = top_ + i;
      if (at < static_cast<int64_t>(picks_.size())) {
        PickRow(2 + i, picks_[static_cast<size_t>(at)], at == cur_);
      } else {
        Line(2 + i, picks_.empty() && i == 0 ? "  No picks for this server." : "", MenuCol,
             MenuBack);
      }
    }
    Line(Rows(), "  Del: unpick    Enter: show the file    Esc, Alt-P: close", MenuCol, MenuBack);
    TextBackground(Back);
    ShowScr();
  }

  const tree::FileO* Close(const tree::FileO* chosen) {
    TextBackground(Back);
    back_.Restore(0, Rows() - 1);
    return chosen;
  }

  const tree::DirO& root_;
  Backdrop& back_;
  std::vector<Pick> picks_;
  int64_t cur_ = 0, top_ = 0;
};

}  // namespace

std::string SizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* Units[] = {"KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes) / 1024.0;
  // The limit is 1023.95 because one decimal would round anything from there to 1024.0: 1048575
  // bytes show as "1.0 MB". Beyond the last unit the number just grows.
  size_t unit = 0;
  while (v >= 1023.95 && unit + 1 < std::size(Units)) v /= 1024.0, ++unit;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, Units[unit]);
  return buf;
}

std::string PickListTitle(size_t picks, uint64_t bytes, size_t unknown) {
  std::string title =
      std::to_string(picks) + (picks == 1 ? " pick, " : " picks, ") + SizeText(bytes);
  if (unknown > 0)
    title += ", " + std::to_string(unknown) + (unknown == 1 ? " size unknown" : " sizes unknown");
  return title;
}

const tree::FileO* ShowPickList(const tree::DirO& root, Backdrop& back) {
  PickList list(root, back);
  return list.Run();
}

}  // namespace xov::browser
