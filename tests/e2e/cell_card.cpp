// Test program: shows a fixed image for checks of colours and glyphs, or
// with --list a scrolling list for counting the bytes a key costs. Keys:
// 'q' ends it, 'c' changes one cell, 'j' scrolls the list by a row.
#include <cstring>
#include <string>

#include "console/colours.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/terminal.h"

using namespace xov;
using namespace xov::console;

namespace {

// Row 1: the 16 text colours on black; row 2: the 8 backgrounds under white;
// row 3: the bar, status line, window and list colours; rows 5-8: every byte.
void DrawCard(bool changed) {
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  for (int c = 0; c < 16; ++c) {
    GoToXY(c + 1, 1);
    TextColor(static_cast<uint8_t>(c));
    WriteChr('X');
  }
  TextColor(White);
  for (int b = 0; b < 8; ++b) {
    GoToXY(b + 1, 2);
    TextBackground(static_cast<uint8_t>(b));
    WriteChr('B');
  }
  const uint8_t roles[4] = {HiBack * 16 + FileHiCol, StatBack * 16 + StatCol,
                            MenuBack * 16 + MenuCol, Back * 16 + DirCol};
  for (int r = 0; r < 4; ++r) {
    GoToXY(20 * r + 1, 3);
    Attr = roles[r];
    WriteStr("role");
    WriteSp(16);
  }
  Attr = LightGray;
  for (int b = 0; b < 256; ++b) {
    GoToXY(b % 64 + 1, 5 + b / 64);
    WriteChr(static_cast<uint8_t>(b));
  }
  GoToXY(1, 10);
  WriteStr(changed ? "card changed" : "card ready");
  GoToXY(5, 12);
  WriteChr(changed ? '#' : '.');
}

void DrawList(int top) {
  TextColor(LightGray);
  TextBackground(Back);
  for (int row = 1; row < ScrRows(); ++row) {
    GoToXY(1, row);
    int n = top + row;
    std::string text = "ENTRY" + std::to_string(n) + ".ZIP";
    text.resize(14, ' ');
    text += std::to_string(n * 1237 % 100000) + "  description of entry " + std::to_string(n);
    text.resize(80, ' ');
    if (row == 3) TextBackground(HiBack);
    WriteStr(text);
    TextBackground(Back);
  }
  GoToXY(1, ScrRows());
  TextColor(StatCol);
  TextBackground(StatBack);
  std::string status = " list top " + std::to_string(top);
  status.resize(80, ' ');
  WriteStr(status);
}

}  // namespace

int main(int argc, char** argv) {
  bool list = argc > 1 && std::strcmp(argv[1], "--list") == 0;
  auto term = platform::Terminal::Start();
  AttachPlatform(*term);
  bool changed = false;
  int top = 0;
  try {
    for (;;) {
      if (list)
        DrawList(top);
      else
        DrawCard(changed);
      HideCursor();
      ShowScr();
      uint8_t c = ReadKey();
      if (c == 0) c = ReadKey() == ResizeScan ? 0 : 1;
      if (c == 'q') break;
      if (c == 'c') changed = !changed;
      if (c == 'j') ++top;
    }
  } catch (const Interrupted& i) {
    DetachPlatform();
    term->Restore();
    return 128 + i.signal;
  }
  DetachPlatform();
  term->Restore();
  return 0;
}
