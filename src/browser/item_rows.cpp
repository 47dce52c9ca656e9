// Row layouts: name, size or counts, description, cut at the last column.
#include "browser/item_rows.h"

#include <algorithm>
#include <cmath>

#include "browser/marks.h"
#include "browser/row_text.h"
#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace xov::browser {

using namespace console;

namespace {

// The size's last digit stands in column 23 for names of up to 21
// characters; directory counts end in columns 17 and 23. Each field ends
// before the column named here, counted in cells.
constexpr int64_t SizeEnd = 24, DirNrEnd = 18, FileNrEnd = 24;
constexpr int FlashSteps = 15;
constexpr uint16_t FlashStepMs = 10;

// At 80 columns a description takes at most 54 columns, which leaves the
// last column blank as it always was; a wider screen gives it as many more
// as it has columns.
int64_t DescCols() {
  return 54 + std::max(0, ScrCols() - 80);
}

void FileRow(RowText& r, const tree::FileO& f) {
  r.Text(f.Name());
  r.Sp(1);
  r.Int(KiloBytes(f.Size()), SizeEnd - r.Col());
  // The mark takes the first of the two blanks after the size, so it moves
  // nothing and covers no text.
  if (IsMarked(f)) {
    r.Chr(MarkChr);
    r.Sp(1);
  } else {
    r.Sp(2);
  }
  r.Text(f.Desc(), DescCols());
}

void DirRow(RowText& r, const tree::DirO& d) {
  r.Text(d.Name());
  r.Int(d.DirNr(), DirNrEnd - r.Col());
  r.Int(d.FileNr(), FileNrEnd - r.Col());
  r.Sp(2);
  r.Text(d.Desc(), DescCols());
}

// A normal row sets only its text colour and keeps the current (blue)
// background; the bar sets both and gives the background back.
template <class Compose>
void ShowRow(int row, uint8_t normal, uint8_t highlighted_col, bool highlighted, Compose compose) {
  if (highlighted) {
    TextColor(highlighted_col);
    TextBackground(HiBack);
  } else {
    TextColor(normal);
  }
  GoToXY(1, row + 1);
  RowText r;
  compose(r);
  r.Write();
  if (highlighted) TextBackground(Back);
}

}  // namespace

int64_t KiloBytes(int32_t size) {
  // The quotient is exact in a double; the default rounding mode sends
  // exact halves to the even neighbour.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(size) / 1024.0));
}

void ShowFileRow(const tree::FileO& f, int row, bool highlighted) {
  ShowRow(row, FileCol, FileHiCol, highlighted, [&](RowText& r) { FileRow(r, f); });
}

void ShowDirRow(const tree::DirO& d, int row, bool highlighted) {
  ShowRow(row, DirCol, DirHiCol, highlighted, [&](RowText& r) { DirRow(r, d); });
}

void FlashFileRow(const tree::FileO& f) {
  TextBackground(HiBack);
  TextColor(BlinkCol);
  GoToXY(1, WhereY() - 1);
  RowText r;
  FileRow(r, f);
  r.Write();
  ShowScr();
  for (int step = 0; step < FlashSteps && !KeyPressed(); ++step) Delay(FlashStepMs);
  TextBackground(Back);
}

}  // namespace xov::browser
