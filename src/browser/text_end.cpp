// Laying out the index's text and writing its end.
#include "browser/text_end.h"

#include <vector>

#include "console/encoding.h"
#include "console/screen.h"
#include "console/text_cells.h"

namespace xov::browser {

using namespace console;

namespace {

constexpr std::string_view Ellipsis = "...";

// Every character of `text` laid out; the columns used.
int64_t Lay(std::string_view text, std::vector<Cell>& cells) {
  cells.resize(2 * text.size() + 1);
  return LayOutText(text, ViewEncoding(), cells.data(), 0, static_cast<int64_t>(cells.size()));
}

}  // namespace

int64_t TextColumns(std::string_view text) {
  std::vector<Cell> cells;
  return Lay(text, cells);
}

int64_t WriteTextEnd(std::string_view text, int64_t width) {
  std::vector<Cell> cells;
  const int64_t used = Lay(text, cells);
  int64_t from = 0;
  if (used > width) {
    WriteStr(Ellipsis);
    from = used - (width - static_cast<int64_t>(Ellipsis.size()));
    if (cells[static_cast<size_t>(from)].text == WideTail) {
      WriteSp(1);
      ++from;
    }
  }
  WriteCells(cells.data() + from, static_cast<uint32_t>(used - from));
  return used > width ? width : used;
}

}  // namespace xov::browser
