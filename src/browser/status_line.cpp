// Drawing of the status line and its two fields.
#include "browser/status_line.h"

#include <string>
#include <utility>

#include "browser/text_end.h"
#include "console/colours.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

// At 80 columns the line is this template; a wider line widens the path
// field, the program's name staying at the right end.
constexpr std::string_view Head = " Pos:           Dir:";
constexpr std::string_view Tail = "Xov v0.9 by Drel ";
constexpr int TailCols = static_cast<int>(Tail.size());

constexpr uint8_t BarChr = 179;
constexpr int BarLeftCol = 15;
// The position text normally stands in columns 7-13 after the label; a
// wider one takes the label's place and still ends by column 13.
constexpr int PosCol = 7, PosLastCol = 13;
constexpr std::string_view PosLabel = " Pos: ";
// The path field begins in column 22 and ends three columns before the
// right bar (column 59 at 80 columns).
constexpr int DirCol = 22;

int StatusRow() {
  return ScrRows();
}
int BarRightCol() {
  return ScrCols() - TailCols - 1;
}
int DirLastCol() {
  return BarRightCol() - 3;
}

void FieldColours() {
  TextColor(StatCol);
  TextBackground(StatBack);
}

}  // namespace

void StatusO::Init() {
  DrawTemplate();
  ShowScr();
}

void StatusO::DrawTemplate() {
  FieldColours();
  GoToXY(1, StatusRow());
  WriteStr(Head);
  WriteSp(ScrCols() - static_cast<int>(Head.size()) - TailCols);
  WriteStr(Tail);
  TextColor(Blue);
  GoToXY(BarLeftCol, StatusRow());
  WriteChr(BarChr);
  GoToXY(BarRightCol(), StatusRow());
  WriteChr(BarChr);
  TextBackground(Back);
}

void StatusO::SetPos(int64_t pos, int64_t count) {
  has_pos_ = true;
  pos_ = pos;
  count_ = count;
  DrawPos();
}

namespace {

// "pos/count"; when that is wider than `room`, the count is given in
// thousands ("1000k") or millions ("12M") rather than losing its digits.
std::string PosText(int64_t pos, int64_t count, size_t room) {
  std::string text = std::to_string(pos) + "/";
  const size_t slash = text.size();
  text += std::to_string(count);
  for (auto [unit, suffix] : {std::pair<int64_t, char>{1000, 'k'}, {1000000, 'M'}}) {
    if (text.size() <= room) break;
    text.resize(slash);
    text += std::to_string(count / unit);
    text += suffix;
  }
  return text;
}

}  // namespace

void StatusO::DrawPos() {
  constexpr size_t fits = PosLastCol - PosCol + 1;
  constexpr size_t widest = PosLastCol;
  std::string text = PosText(pos_, count_, widest);
  std::string_view shown = text;

  FieldColours();
  GoToXY(1, StatusRow());
  if (shown.size() <= fits) {
    WriteStr(PosLabel);
    WriteStr(shown);
  } else {
    // Only a position of more than eight digits is still too wide: its
    // last digits are the ones that tell entries apart.
    if (shown.size() > widest) shown.remove_prefix(shown.size() - widest);
    WriteSp(static_cast<int>(widest - shown.size()));
    WriteStr(shown);
  }
  WriteSp(PosLastCol + 1 - WhereX());
  TextBackground(Back);
}

void StatusO::SetDir(std::string_view path) {
  has_dir_ = true;
  dir_.assign(path);
  DrawDir();
}

void StatusO::DrawDir() {
  const int64_t width = DirLastCol() - DirCol + 1;
  FieldColours();
  GoToXY(DirCol, StatusRow());
  if (dir_.empty()) {
    WriteStr("Root");
    WriteSp(DirLastCol() + 1 - WhereX());
  } else {
    // The path is the index's text: a path too wide for the field keeps
    // its end.
    WriteTextEnd(dir_, width);
    WriteSp(DirLastCol() + 1 - WhereX());
  }
  TextBackground(Back);
}

void StatusO::Redraw() {
  DrawTemplate();
  if (has_pos_) DrawPos();
  if (has_dir_) DrawDir();
}

}  // namespace xov::browser
